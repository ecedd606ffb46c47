/*
 * Turns a value text and a format text into display text. After "General Number", formatValue
 * tries, in order, the truth words, the named formats, text patterns, date patterns and number
 * patterns. Each pattern is first cut into ";" sections. Number sections go through
 * tokeniseNumber, roundDecimal and fillInteger, date sections through splitSerial and
 * tokeniseDate, and text sections through applyTextPattern. A value that is not a number is tried
 * as a date text and becomes a serial: days from 1899-12-30, with the fraction being the time of
 * day. Rounding is done on decimal digit strings rather than on doubles.
 */
#include "functions/text_format.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/textops.h"
#include "functions/dates.h"

namespace vel {

namespace {

// ---------------------------------------------------------------- sections

// Cuts a format at ";" outside quoted literals and escapes.
QStringList splitSections(const QString& format) {
    QStringList out;
    QString cur;
    // Quote marks and escape pairs are copied into the section, so the tokenisers that run later
    // still see the literals as literals.
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\' && i + 1 < format.size()) {
            cur += c;
            cur += format[++i];
            continue;
        } else if (!quoted && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is always pushed, so sections[0] exists even for an empty format; "0;" gives
    // an empty second section, which callers treat as absent.
    out << cur;
    return out;
}

// ---------------------------------------------------------------- numbers

// Rounds a non-negative value to `frac` decimals, half away from zero, on its
// 15-significant-digit decimal form (so 1.005 rounds to 1.01 as written).
// `intDigits` gets the integer digits without leading zeros (empty for zero).
void roundDecimal(double v, int frac, QString* intDigits, QString* fracDigits) {
    // Zero, negative, NaN and infinite inputs give empty integer digits and `frac` zeros.
    if (!(v > 0) || !std::isfinite(v)) {
        intDigits->clear();
        *fracDigits = QString(frac, u'0');
        return;
    }
    // Fourteen decimals in 'e' form make 15 significant digits: 1.005 becomes
    // "1.00500000000000e+00", which sidesteps the binary error of 1.005.
    const QString e = QString::number(v, 'e', 14);
    const int ePos = e.indexOf(u'e');
    QString mant = e.left(ePos);
    mant.remove(u'.');
    // point is the count of digits before the decimal point: for 1234.5, the text
    // "1.23450000000000e+03" gives 3 + 1 = 4.
    const int point = e.mid(ePos + 1).toInt() + 1;
    QString a;
    int pointPos;
    // For values below 0.1 the digits are padded with zeros in front: 0.05 has point -1, so a
    // becomes "0500…" with the point at 0.
    if (point <= 0) {
        a = QString(-point, u'0') + mant;
        pointPos = 0;
    } else if (point > mant.size()) {
        a = mant + QString(point - mant.size(), u'0');
        pointPos = point;
    } else {
        a = mant;
        pointPos = point;
    }
    // keep indexes the first digit to drop; only that digit decides the rounding, because the
    // value is already a magnitude.
    const int keep = pointPos + frac;
    if (keep < a.size()) {
        // Tracing 1.005 with frac 2: a is "1005…", pointPos is 1 and keep is 3; a[3] is '5', so
        // "100" becomes "101", giving integer "1" and fraction "01".
        const bool up = a[keep] >= u'5';
        a.truncate(keep);
        if (up) {
            int i = a.size() - 1;
            while (i >= 0 && a[i] == u'9') a[i--] = u'0';
            if (i >= 0) {
                a[i] = QChar(a[i].unicode() + 1);
            } else {
                a.prepend(u'1');
                ++pointPos;
            }
        }
    } else {
        // When there are too few digits, zeros are added so fracDigits always holds exactly `frac`
        // characters.
        a += QString(keep - a.size(), u'0');
    }
    QString ip = a.left(pointPos);
    // Leading zeros are stripped, so 0.5 gives empty integer digits; the "0" placeholders in
    // fillInteger then supply the visible zero.
    int lead = 0;
    while (lead < ip.size() && ip[lead] == u'0') ++lead;
    *intDigits = ip.mid(lead);
    *fracDigits = a.mid(pointPos, frac);
}

// One element of a number section. Digit placeholders carry no text; Comma may be rewritten to an
// empty Literal by applyNumberSection.
struct NumToken {
    enum Kind { Zero, Hash, Point, Comma, Percent, Exponent, Literal } kind;
    QString text;       // literal text; "E" or "e" for an exponent
    bool plus = false;  // exponent written with "+": positive exponents show "+"
};

std::vector<NumToken> tokeniseNumber(const QString& f) {
    std::vector<NumToken> out;
    // Only the first "." is a decimal point; any later "." falls through to a one-character
    // literal.
    bool seenPoint = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            // A quote with no closing mark runs to the end of the section.
            const int end = f.indexOf(u'"', i + 1);
            const int stop = end < 0 ? f.size() : end;
            out.push_back({NumToken::Literal, f.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\' && i + 1 < f.size()) {
            out.push_back({NumToken::Literal, QString(f[++i])});
        } else if (c == u'0') {
            out.push_back({NumToken::Zero, QString()});
        } else if (c == u'#') {
            out.push_back({NumToken::Hash, QString()});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            out.push_back({NumToken::Point, QString()});
        } else if (c == u',') {
            out.push_back({NumToken::Comma, QString()});
        } else if (c == u'%') {
            out.push_back({NumToken::Percent, QString()});
        } else if ((c == u'E' || c == u'e') && i + 1 < f.size() &&
                   (f[i + 1] == u'+' || f[i + 1] == u'-')) {
            // "E" or "e" counts as an exponent only when a sign follows; the sign is consumed with
            // it, and any other "E" stays a literal.
            out.push_back({NumToken::Exponent, QString(c), f[i + 1] == u'+'});
            ++i;
        } else {
            out.push_back({NumToken::Literal, QString(c)});
        }
    }
    return out;
}

bool isDigitToken(const NumToken& t) {
    return t.kind == NumToken::Zero || t.kind == NumToken::Hash;
}

// Writes integer digits into the placeholders of tokens[from, to): extra
// leading digits go before the first placeholder, "0" places show zeros,
// "#" places show nothing, grouping puts "," every three digits.
QString fillInteger(const std::vector<NumToken>& t, int from, int to, const QString& digits,
                    bool grouping) {
    // places counts only the placeholders inside [from, to), so the same routine serves the
    // integer part and the exponent digits.
    int places = 0;
    for (int i = from; i < to; ++i)
        if (isDigitToken(t[i])) ++places;
    QString out;
    const int len = digits.size();
    // fromRight is a digit's 0-based position counted from the right; a comma follows every third
    // position except the last digit.
    auto put = [&](QChar d, int fromRight) {
        out += d;
        if (grouping && fromRight > 0 && fromRight % 3 == 0) out += u',';
    };
    int j = 0;
    for (int i = from; i < to; ++i) {
        const NumToken& tok = t[i];
        if (!isDigitToken(tok)) {
            if (tok.kind == NumToken::Literal) out += tok.text;
            if (tok.kind == NumToken::Comma) out += u',';
            if (tok.kind == NumToken::Percent) out += u'%';
            continue;
        }
        // At the first placeholder, the digits that have no place of their own are written out.
        // Tracing "#,##0" with 1234567: three extra digits give "1,23", then the four places give
        // "4,567", so the result is "1,234,567".
        if (j == 0)
            for (int k = 0; k < len - places; ++k) put(digits[k], len - 1 - k);
        const int fromRight = places - 1 - j;
        // A place left of the available digits shows "0" under a "0" and nothing under a "#":
        // "000" with the digits "7" gives "007".
        if (fromRight < len)
            put(digits[len - 1 - fromRight], fromRight);
        else if (tok.kind == NumToken::Zero)
            put(u'0', fromRight);
        ++j;
    }
    // With no placeholders at all, the digits go in front of the literals.
    if (places == 0) out = digits + out;
    return out;
}

// One section of a number pattern applied to a non-negative magnitude.
QString applyNumberSection(double magnitude, const QString& section, bool* allZero) {
    // The tokens are a local copy because the comma handling below rewrites kinds in place.
    std::vector<NumToken> t = tokeniseNumber(section);
    // Only the first exponent token counts; every token after it forms the exponent's own digit
    // pattern.
    int expAt = -1;
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
        if (t[i].kind == NumToken::Exponent) {
            expAt = i;
            break;
        }
    const int mantEnd = expAt < 0 ? static_cast<int>(t.size()) : expAt;
    int pointAt = -1;
    for (int i = 0; i < mantEnd; ++i)
        if (t[i].kind == NumToken::Point) {
            pointAt = i;
            break;
        }
    const int intEnd = pointAt < 0 ? mantEnd : pointAt;

    // Commas: between integer placeholders they group; after the last integer
    // placeholder each one divides by a thousand.
    bool grouping = false;
    int thousands = 0;
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < intEnd; ++i)
        if (isDigitToken(t[i])) {
            if (firstPh < 0) firstPh = i;
            lastPh = i;
        }
    // A comma strictly between the first and last integer placeholders turns on grouping; each
    // comma after the last one divides by 1000, so "0," shows 12345 as 12. Commas before the first
    // placeholder print as they are.
    for (int i = 0; i < intEnd; ++i) {
        if (t[i].kind != NumToken::Comma) continue;
        if (firstPh >= 0 && i > firstPh && i < lastPh) {
            grouping = true;
            t[i].kind = NumToken::Literal;
            t[i].text.clear();
        } else if (firstPh >= 0 && i > lastPh) {
            ++thousands;
            t[i].kind = NumToken::Literal;
            t[i].text.clear();
        }
    }
    int percents = 0, intPlaces = 0, fracPlaces = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind == NumToken::Percent) ++percents;
        // Placeholders after the exponent are not counted, since they shape only the exponent
        // digits.
        if (i < mantEnd && isDigitToken(t[i])) (i < intEnd ? intPlaces : fracPlaces)++;
    }
    // Each "%" multiplies by 100: 0.5 under "0.00%" becomes 50 before rounding, giving "50.00%".
    double x = magnitude * std::pow(100.0, percents) / std::pow(1000.0, thousands);

    int exponent = 0;
    QString intDigits, fracDigits;
    // The exponent is chosen so that intPlaces digits lead the mantissa. 12345 under "0.00E+00"
    // gets exponent 4 and mantissa 1.2345, giving "1.23E+04"; 0.00123 gives "1.23E-03".
    if (expAt >= 0 && x > 0) {
        const int lead = std::max(1, intPlaces);
        exponent = static_cast<int>(std::floor(std::log10(x))) - (lead - 1);
        roundDecimal(x / std::pow(10.0, exponent), fracPlaces, &intDigits, &fracDigits);
        // 9.996 under "0.00E+00" first rounds to "10.00". The exponent is then raised to 1 and the
        // value rounded again, giving "1.00E+01".
        if (intDigits.size() > lead) {  // rounding carried into a new digit
            ++exponent;
            roundDecimal(x / std::pow(10.0, exponent), fracPlaces, &intDigits, &fracDigits);
        }
    } else {
        roundDecimal(x, fracPlaces, &intDigits, &fracDigits);
    }
    *allZero = intDigits.isEmpty() && std::all_of(fracDigits.cbegin(), fracDigits.cend(),
                                                  [](QChar c) { return c == u'0'; });

    // Trailing zeros in "#" places of the fraction are dropped.
    std::vector<int> fracTokens;
    // fracTokens holds one token index per fraction place, so fracDigits[k] belongs to
    // t[fracTokens[k]].
    for (int i = intEnd; i < mantEnd; ++i)
        if (isDigitToken(t[i])) fracTokens.push_back(i);
    // Zeros are dropped from the right only while they sit under "#": 1.5 under "0.0#" has the
    // fraction "50", which shows as "1.5".
    int keep = fracDigits.size();
    while (keep > 0 && fracDigits[keep - 1] == u'0' &&
           t[fracTokens[keep - 1]].kind == NumToken::Hash)
        --keep;

    QString out = fillInteger(t, 0, intEnd, intDigits, grouping);
    int f = 0;
    // The walk starts at intEnd, so the Point token itself prints inside this loop.
    for (int i = intEnd; i < mantEnd; ++i) {
        const NumToken& tok = t[i];
        if (isDigitToken(tok)) {
            if (f < keep) out += fracDigits[f];
            ++f;
        } else if (tok.kind == NumToken::Point) {
            out += u'.';
        } else if (tok.kind == NumToken::Comma) {
            out += u',';
        } else if (tok.kind == NumToken::Percent) {
            out += u'%';
        } else {
            out += tok.text;
        }
    }
    if (expAt >= 0) {
        out += t[expAt].text;
        if (exponent < 0)
            out += u'-';
        else if (t[expAt].plus)
            out += u'+';
        // A zero exponent yields no digits, so the exponent's "0" places supply them: 1.5 under
        // "0.0E+00" gives "1.5E+00".
        const QString expDigits = exponent == 0 ? QString() : QString::number(std::abs(exponent));
        out += fillInteger(t, expAt + 1, static_cast<int>(t.size()), expDigits, false);
    }
    return out;
}

// ---------------------------------------------------------------- text patterns

bool isTextPattern(const QString& section) {
    // The first "0" or "#" outside literals makes the section a number pattern, even if "@" or "&"
    // appear elsewhere.
    bool quoted = false;
    bool text = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') return false;
        if (c == u'@' || c == u'&') text = true;
    }
    return text;
}

// "@" shows a character or a blank, "&" a character or nothing; placeholders
// fill from the right unless "!" asks for left to right; "<" and ">" change case.
QString applyTextPattern(const QString& value, const QString& section) {
    struct Part {
        bool placeholder;
        bool blank;  // "@"
        QString text;
    };
    std::vector<Part> parts;
    // "!", "<" and ">" are flags that may sit anywhere in the section and print nothing; when both
    // case flags are given, "<" wins.
    bool leftToRight = false, lower = false, upper = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            const int stop = end < 0 ? section.size() : end;
            parts.push_back({false, false, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\' && i + 1 < section.size()) {
            parts.push_back({false, false, QString(section[++i])});
        } else if (c == u'@' || c == u'&') {
            parts.push_back({true, c == u'@', QString()});
        } else if (c == u'!') {
            leftToRight = true;
        } else if (c == u'<') {
            lower = true;
        } else if (c == u'>') {
            upper = true;
        } else {
            parts.push_back({false, false, QString(c)});
        }
    }
    QString v = lower ? value.toLower() : upper ? value.toUpper() : value;
    int places = 0;
    for (const Part& p : parts)
        if (p.placeholder) ++places;
    QString out;
    // Characters fill placeholders in order and any leftover is appended: "!@@@" with "ab" gives
    // "ab ", and "!@@" with "abc" gives "abc".
    if (leftToRight) {
        int k = 0;
        for (const Part& p : parts) {
            if (!p.placeholder) {
                out += p.text;
            } else if (k < v.size()) {
                out += v[k++];
            } else if (p.blank) {
                out += u' ';
            }
        }
        if (k < v.size()) out += v.mid(k);
        return out;
    }
    // Right-to-left filling: "@@-@@" with "abc" gives " a-bc", with the blank coming from the
    // unfilled "@".
    const int extra = std::max<int>(0, v.size() - places);
    int j = 0;
    for (const Part& p : parts) {
        if (!p.placeholder) {
            out += p.text;
            continue;
        }
        if (j == 0) out += v.left(extra);
        const int fromRight = places - 1 - j;
        if (fromRight < v.size())
            out += v[v.size() - 1 - fromRight];
        else if (p.blank)
            out += u' ';
        ++j;
    }
    // With no placeholders, the value goes in front of the literals.
    if (places == 0) out = v + out;
    return out;
}

// ---------------------------------------------------------------- dates

const QDate kEpoch(1899, 12, 30);

struct DateParts {
    QDate date;
    int hour = 0, minute = 0, second = 0;
    bool hasDate = true, hasTime = true;
};

DateParts splitSerial(double serial) {
    DateParts p;
    // trunc works toward zero and the fraction is taken as a magnitude, so -1.25 means day -1 at
    // 06:00; parseDateText builds negative serials the same way.
    double day = std::trunc(serial);
    qint64 secs = std::llround(std::fabs(serial - day) * 86400.0);
    // Rounding to whole seconds can reach 86400; that moves one day away from zero, so 0.9999999
    // becomes day 1 at 00:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        day += serial < 0 ? -1 : 1;
    }
    p.date = kEpoch.addDays(static_cast<qint64>(day));
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    // Day 0 counts as no date and a whole number as no time; generalDateText uses these flags.
    p.hasDate = day != 0;
    p.hasTime = secs != 0;
    return p;
}

struct Era {
    QDate start;
    const char16_t* name;
    const char16_t* shortName;
    char16_t letter;
};

// The table runs newest first, so the first era whose start is on or before d wins. A date before
// every start gets nullptr; era codes then print nothing, and era years fall back to the Gregorian
// year.
const Era* eraOf(const QDate& d) {
    static const Era eras[] = {{QDate(2019, 5, 1), u"令和", u"令", u'R'},
                               {QDate(1989, 1, 8), u"平成", u"平", u'H'},
                               {QDate(1926, 12, 25), u"昭和", u"昭", u'S'},
                               {QDate(1912, 7, 30), u"大正", u"大", u'T'},
                               {QDate(1868, 9, 8), u"明治", u"明", u'M'}};
    for (const Era& e : eras)
        if (d >= e.start) return &e;
    return nullptr;
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char16_t* const kJapaneseDays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// 0 for Sunday … 6 for Saturday.
int weekdayIndex(const QDate& d) {
    // QDate::dayOfWeek runs from 1 for Monday to 7 for Sunday, and "% 7" moves Sunday to 0.
    return d.dayOfWeek() % 7;
}

QString two(int n) {
    // Pads to at least two digits; 100 or more keeps every digit.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString shortDate(const QDate& d) {
    return QString::number(d.year()) + u'/' + two(d.month()) + u'/' + two(d.day());
}
QString longDate(const QDate& d) {
    return QString::number(d.year()) + u'年' + QString::number(d.month()) + u'月' +
           QString::number(d.day()) + u'日';
}
QString longTime(const DateParts& p) {
    return QString::number(p.hour) + u':' + two(p.minute) + u':' + two(p.second);
}

bool startsWithCi(const QString& s, int at, const QString& word) {
    // mid stops at the end of s, so a short tail never matches a longer word.
    return s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// True when a section (outside literals) holds a date or time placeholder.
bool isDatePattern(const QString& section) {
    // An "e" followed by a sign is skipped, so a scientific number pattern such as "0.00E+00" is
    // not taken for a date.
    bool quoted = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        const QChar l = c.toLower();
        if (QStringLiteral("ymdhnswqcg").contains(l)) return true;
        if (l == u'e' &&
            !(i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')))
            return true;
        if (l == u't' && startsWithCi(section, i, QStringLiteral("ttttt"))) return true;
        if (l == u'a' && (startsWithCi(section, i, QStringLiteral("aaa")) ||
                          startsWithCi(section, i, QStringLiteral("am/pm")) ||
                          startsWithCi(section, i, QStringLiteral("a/p")) ||
                          startsWithCi(section, i, QStringLiteral("ampm"))))
            return true;
    }
    return false;
}

struct DateToken {
    QString code;  // lower-case placeholder, empty for a literal
    QString text;  // literal text, or the placeholder as written (AM/PM case)
};

std::vector<DateToken> tokeniseDate(const QString& f) {
    // Longer codes come before their prefixes, so "dddd" is matched as one token and not four
    // "d"s; matching ignores case, while text keeps the spelling as written.
    static const QStringList codes = {
        QStringLiteral("ttttt"), QStringLiteral("dddddd"), QStringLiteral("ddddd"),
        QStringLiteral("dddd"),  QStringLiteral("ddd"),    QStringLiteral("dd"),
        QStringLiteral("d"),     QStringLiteral("am/pm"),  QStringLiteral("a/p"),
        QStringLiteral("ampm"),  QStringLiteral("aaaa"),   QStringLiteral("aaa"),
        QStringLiteral("ww"),    QStringLiteral("w"),      QStringLiteral("mmmm"),
        QStringLiteral("mmm"),   QStringLiteral("mm"),     QStringLiteral("m"),
        QStringLiteral("q"),     QStringLiteral("yyyy"),   QStringLiteral("yy"),
        QStringLiteral("y"),     QStringLiteral("hh"),     QStringLiteral("h"),
        QStringLiteral("nn"),    QStringLiteral("n"),      QStringLiteral("ss"),
        QStringLiteral("s"),     QStringLiteral("ggg"),    QStringLiteral("gg"),
        QStringLiteral("g"),     QStringLiteral("ee"),     QStringLiteral("e"),
        QStringLiteral("c")};
    std::vector<DateToken> out;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == u'"') {
            const int end = f.indexOf(u'"', i + 1);
            const int stop = end < 0 ? f.size() : end;
            out.push_back({QString(), f.mid(i + 1, stop - i - 1)});
            // Unlike tokeniseNumber, the position moves past the closing quote here.
            i = stop + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < f.size()) {
            out.push_back({QString(), QString(f[i + 1])});
            i += 2;
            continue;
        }
        bool matched = false;
        for (const QString& code : codes) {
            if (startsWithCi(f, i, code)) {
                out.push_back({code, f.mid(i, code.size())});
                i += code.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out.push_back({QString(), QString(c)});
            ++i;
        }
    }
    // "m" right after an hour, or right before a second, means minutes.
    auto neighbour = [&](int i, int step) -> QString {
        for (int k = i + step; k >= 0 && k < static_cast<int>(out.size()); k += step)
            if (!out[k].code.isEmpty()) return out[k].code;
        return QString();
    };
    // neighbour skips literals, so "hh:mm" and "m:ss" become minute codes while "yyyy/mm" stays a
    // month.
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        if (out[i].code != QStringLiteral("m") && out[i].code != QStringLiteral("mm")) continue;
        const QString before = neighbour(i, -1), after = neighbour(i, 1);
        if (before == QStringLiteral("h") || before == QStringLiteral("hh") ||
            after == QStringLiteral("s") || after == QStringLiteral("ss"))
            out[i].code =
                out[i].code == QStringLiteral("m") ? QStringLiteral("n") : QStringLiteral("nn");
    }
    return out;
}

QString applyDatePattern(double serial, const QString& section) {
    const DateParts p = splitSerial(serial);
    const QDate& d = p.date;
    const std::vector<DateToken> tokens = tokeniseDate(section);
    // Any AM/PM code switches every hour code to the 12-hour clock: hour 0 shows as 12 and hour 13
    // as 1.
    bool twelveHour = false;
    for (const DateToken& t : tokens)
        if (t.code == QStringLiteral("am/pm") || t.code == QStringLiteral("a/p") ||
            t.code == QStringLiteral("ampm"))
            twelveHour = true;
    const int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    const bool pm = p.hour >= 12;
    const Era* era = eraOf(d);
    // Era years count from 1 in the year an era starts: a date in 2019 under the first entry gives
    // 1, and one in 2020 gives 2.
    const int eraYear = era ? d.year() - era->start.year() + 1 : d.year();
    QString out;
    for (const DateToken& t : tokens) {
        const QString& c = t.code;
        if (c.isEmpty())
            out += t.text;
        else if (c == u"c")
            out += generalDateText(serial);
        else if (c == u"ttttt")
            out += longTime(p);
        else if (c == u"dddddd")
            out += longDate(d);
        else if (c == u"ddddd")
            out += shortDate(d);
        else if (c == u"dddd")
            out += QLatin1String(kDayNames[weekdayIndex(d)]);
        else if (c == u"ddd")
            out += QLatin1String(kDayNames[weekdayIndex(d)]).left(3);
        else if (c == u"dd")
            out += two(d.day());
        else if (c == u"d")
            out += QString::number(d.day());
        else if (c == u"aaaa")
            out += QString::fromUtf16(kJapaneseDays[weekdayIndex(d)]) + QStringLiteral("曜日");
        else if (c == u"aaa")
            out += QString::fromUtf16(kJapaneseDays[weekdayIndex(d)]);
        else if (c == u"ampm")
            out += pm ? u"午後" : u"午前";
        else if (c == u"am/pm") {
            // The word is cut from the placeholder as written, so "AM/PM" gives "PM" and "am/pm"
            // gives "pm".
            const QString w = pm ? t.text.mid(3, 2) : t.text.left(2);
            out += w;
        } else if (c == u"a/p")
            out += pm ? t.text.mid(2, 1) : t.text.left(1);
        else if (c == u"w")
            out += QString::number(weekdayIndex(d) + 1);
        else if (c == u"ww") {
            const int jan1 = weekdayIndex(QDate(d.year(), 1, 1));
            // Weeks start on Sunday, and the week holding 1 January is week 1: if 1 January is a
            // Saturday (index 6), 2 January gives (1 + 6) / 7 + 1 = 2.
            out += QString::number((d.dayOfYear() - 1 + jan1) / 7 + 1);
        } else if (c == u"mmmm")
            out += QLatin1String(kMonthNames[d.month() - 1]);
        else if (c == u"mmm")
            out += QLatin1String(kMonthNames[d.month() - 1]).left(3);
        else if (c == u"mm")
            out += two(d.month());
        else if (c == u"m")
            out += QString::number(d.month());
        else if (c == u"q")
            out += QString::number((d.month() - 1) / 3 + 1);
        else if (c == u"yyyy")
            out += QString::number(d.year());
        else if (c == u"yy")
            out += two(d.year() % 100);
        else if (c == u"y")
            out += QString::number(d.dayOfYear());
        else if (c == u"hh")
            out += two(hour);
        else if (c == u"h")
            out += QString::number(hour);
        else if (c == u"nn")
            out += two(p.minute);
        else if (c == u"n")
            out += QString::number(p.minute);
        else if (c == u"ss")
            out += two(p.second);
        else if (c == u"s")
            out += QString::number(p.second);
        else if (c == u"ggg")
            out += era ? QString::fromUtf16(era->name) : QString();
        else if (c == u"gg")
            out += era ? QString::fromUtf16(era->shortName) : QString();
        else if (c == u"g")
            out += era ? QString(QChar(era->letter)) : QString();
        else if (c == u"ee")
            out += two(eraYear % 100);
        else if (c == u"e")
            out += QString::number(eraYear);
    }
    return out;
}

// ---------------------------------------------------------------- named formats

struct Named {
    // formatValue compares this name ignoring case, so "STANDARD" also finds "#,##0.00".
    const char* name;
    const char16_t* pattern;
};

// The named formats as patterns of this notation (Japanese conventions).
const Named kNamed[] = {
    {"fixed", u"0.00"},
    {"standard", u"#,##0.00"},
    {"percent", u"0.00%"},
    {"scientific", u"0.00E+00"},
    {"currency", u"￥#,##0;-￥#,##0"},
    {"general date", u"c"},
    {"long date", u"yyyy年m月d日"},
    {"medium date", u"yy-mm-dd"},
    {"short date", u"yyyy/mm/dd"},
    {"long time", u"h:nn:ss"},
    {"medium time", u"hh:nn AMPM"},
    {"short time", u"hh:nn"},
};

// "Yes/No", "True/False" and "On/Off": the first word for non-zero numbers.
std::optional<QString> truthFormat(double v, const QString& format) {
    // The whole format must equal a pair ignoring case; any non-zero value, negatives and
    // fractions included, gives the first word.
    static const char* const pairs[][2] = {{"Yes", "No"}, {"True", "False"}, {"On", "Off"}};
    for (const auto& pair : pairs) {
        const QString name = QLatin1String(pair[0]) + u'/' + QLatin1String(pair[1]);
        if (format.compare(name, Qt::CaseInsensitive) == 0)
            return QLatin1String(v != 0 ? pair[0] : pair[1]);
    }
    return std::nullopt;
}

}  // namespace

QString formatNumberPattern(double value, const QString& pattern) {
    // Infinities and NaN skip the patterns and print as formatNumber writes them.
    if (!std::isfinite(value)) return formatNumber(value);
    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    QString section = sections[0];
    bool sign = negative;
    // A chosen negative section prints without a minus sign, so "0;(0)" shows -5 as "(5)"; an
    // empty second section falls back to the first one, with the sign.
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    bool allZero = false;
    const QString body = applyNumberSection(std::fabs(value), section, &allZero);
    // allZero drops the sign when the value rounds away: -0.001 under "0.00" shows "0.00", not
    // "-0.00".
    return (sign && !allZero) ? u'-' + body : body;
}

QString formatPercent(double value) {
    // Grouping and two decimals after scaling by 100: 0.1234 gives "12.34%".
    return formatNumberPattern(value, QStringLiteral("#,##0.00%"));
}

QString formatCurrency(double value) {
    // Yen unless the user's locale setting names another country.
    if (!DateForms::current().isJapanese())
        return QLocale(QString::fromLocal8Bit(qgetenv("VELMORA_LOCALE"))).toCurrencyString(value);
    // Negative amounts take the second section, whose "-" is a literal, so -1234 gives "-￥1,234".
    return formatNumberPattern(value, QStringLiteral("￥#,##0;-￥#,##0"));
}

std::optional<double> parseDateText(const QString& text) {
    const std::optional<Moment> m = DateForms::current().parse(text);
    if (!m) return std::nullopt;
    const double time = m->seconds / 86400.0;
    // A time-only text gives a serial below 1 on day 0.
    if (!m->hasDate()) return time;
    const double day = static_cast<double>(kEpoch.daysTo(m->date));
    // Before day zero the time still counts forward from midnight.
    return day < 0 ? day - time : day + time;
}

QString generalDateText(double serial) {
    const DateParts p = splitSerial(serial);
    Moment m;
    // Only a time-only serial (day 0 with a fraction) leaves the date unset; serial 0 still
    // carries the day-zero date.
    if (p.hasDate || !p.hasTime) m.date = p.date;
    m.seconds = p.hour * 3600 + p.minute * 60 + p.second;
    return DateForms::current().momentText(m);
}

QString formatValue(const QString& value, const QString& rawFormat) {
    const QString format = rawFormat;
    // An empty format returns the value unchanged, before any parsing.
    if (format.isEmpty()) return value;
    const std::optional<double> number = parseNumber(value);
    // Numbers are preferred; only a text that is not a number is parsed as a date, and the parse
    // runs only where a branch asks for it.
    auto dateSerial = [&]() -> std::optional<double> {
        if (number) return number;
        return parseDateText(value);
    };

    // Under "General Number", a date text prints as its serial number, and a text that is neither
    // a number nor a date comes back unchanged.
    if (format.compare(QStringLiteral("General Number"), Qt::CaseInsensitive) == 0) {
        const auto v = dateSerial();
        return v ? formatNumber(*v) : value;
    }
    // Truth formats accept date texts too, through their serials.
    if (auto v = dateSerial()) {
        if (auto truth = truthFormat(*v, format)) return *truth;
    }
    QString pattern = format;
    // A format that matches no name is used directly as a pattern.
    for (const Named& n : kNamed)
        if (format.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            pattern = QString::fromUtf16(n.pattern);

    const QStringList sections = splitSections(pattern);
    // Text patterns work on the raw value text, numbers included; an empty value uses the second
    // section when there is one.
    if (isTextPattern(sections[0])) {
        if (value.isEmpty() && sections.size() >= 2) return applyTextPattern(value, sections[1]);
        return applyTextPattern(value, sections[0]);
    }
    // Only the first section decides whether this is a date pattern, and only that section is
    // applied.
    if (isDatePattern(sections[0])) {
        const auto v = dateSerial();
        if (!v) return value;
        // A serial beyond the calendar's reach cannot be a date.
        if (std::fabs(*v) > 2958465.0) return value;
        return applyDatePattern(*v, sections[0]);
    }
    // The full pattern is passed on, so formatNumberPattern can still choose the negative and zero
    // sections.
    const auto v = dateSerial();
    if (!v) return value;
    return formatNumberPattern(*v, pattern);
}

}  // namespace vel
