/*
 * Text helpers for the interpreter: blank trimming, bracket-aware searching and splitting,
 * separator escaping, width folding, number reading and formatting, and path handling.
 * Bracket-aware searches find a candidate with a plain search, then build a BracketIndex once and
 * test each candidate against it in constant time. A bracket pair that is unbalanced over the
 * whole text is ignored, both by the index and by isInsideBrackets. Positions are returned
 * 1-based, with 0 meaning not found. Number reading tries a fast integer path first, then folds
 * full-width characters, trims, and requires scanNumber to consume the whole text.
 */
#include "core/textops.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace vel {

QString trimLeftBlanks(const QString& s) {
    int b = 0;
    while (b < s.size() && isTrimBlank(s[b])) ++b;
    // When nothing is blank, s itself is returned rather than a sliced copy.
    return b == 0 ? s : s.mid(b);
}

QString trimRightBlanks(const QString& s) {
    int e = s.size();
    while (e > 0 && isTrimBlank(s[e - 1])) --e;
    return e == s.size() ? s : s.left(e);
}

QString trimBlanks(const QString& s) {
    int b = 0, e = s.size();
    while (b < e && isTrimBlank(s[b])) ++b;
    while (e > b && isTrimBlank(s[e - 1])) --e;
    // An all-blank string ends with b == e, so the result is empty.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

bool isInsideBrackets(const QString& text, int pos, const QString& opening,
                      const QString& closing) {
    // pos is 1-based, and the character at pos counts as already passed: in "（a）", pos 1 (the
    // opening bracket) is inside and pos 3 (the closing one) is not.
    if (pos <= 0) return false;
    const int n = std::min(opening.size(), closing.size());
    for (int k = 0; k < n; ++k) {
        const QChar open = opening[k], close = closing[k];
        int totalOpen = 0, totalClose = 0, upToOpen = 0, upToClose = 0;
        const int limit = std::min<int>(pos, text.size());
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == open) {
                ++totalOpen;
                if (i < limit) ++upToOpen;
            } else if (c == close) {
                ++totalClose;
                if (i < limit) ++upToClose;
            }
        }
        // A pair that is absent, or whose opens and closes differ in count over the whole text,
        // says nothing about nesting.
        if (totalOpen == 0 || totalOpen != totalClose) continue;
        // More opens than closes up to pos means pos sits inside that pair. A stray close before
        // any open also differs, and counts as inside too.
        if (upToOpen != upToClose) return true;
    }
    return false;
}

static const QString kTopOpen = QStringLiteral("（「");
static const QString kTopClose = QStringLiteral("）」");
static const QString kParseOpen = QStringLiteral("（(［「");
static const QString kParseClose = QStringLiteral("）)］」");

// Each kept table holds depth[i], the nesting after the first i characters, so inside(pos) reads
// depth[pos] directly instead of rescanning the text.
BracketIndex::BracketIndex(const QString& text, const QString& opening, const QString& closing)
    : size_(static_cast<int>(text.size())) {
    const int pairs = static_cast<int>(std::min(opening.size(), closing.size()));
    for (int k = 0; k < pairs; ++k) {
        const QChar open = opening[k], close = closing[k];
        // There are size_ + 1 entries so that depth[0] is 0 and a position at the end of the text
        // has an entry.
        std::vector<int> depth(static_cast<std::size_t>(size_) + 1, 0);
        int d = 0, opens = 0, closes = 0;
        for (int i = 0; i < size_; ++i) {
            const QChar c = text[i];
            if (c == open) {
                ++d;
                ++opens;
            } else if (c == close) {
                --d;
                ++closes;
            }
            depth[i + 1] = d;
        }
        // A pair unbalanced in the whole text is ignored, as isInsideBrackets does.
        if (opens > 0 && opens == closes) depth_.push_back(std::move(depth));
    }
}

bool BracketIndex::inside(int pos) const {
    if (pos <= 0) return false;
    // Positions past the end are clamped to the end of the text.
    const int limit = std::min(pos, size_);
    for (const auto& depth : depth_)
        if (depth[limit] != 0) return true;
    return false;
}

namespace {

// The first occurrence of `what` from `from` (0-based) outside the brackets;
// 1-based position, 0 when none. The index is made only once a candidate is
// found.
int firstOutside(const QString& hay, const QString& what, int from, const QString& open,
                 const QString& close) {
    std::optional<BracketIndex> index;
    while (true) {
        const int idx = static_cast<int>(hay.indexOf(what, from));
        if (idx < 0) return 0;
        // The index is built only once the first match exists; a text without `what` costs one
        // search.
        if (!index) index.emplace(hay, open, close);
        if (!index->inside(idx + 1)) return idx + 1;
        // The search resumes one character after the rejected match, so overlapping candidates are
        // still tried.
        from = idx + 1;
    }
}

}  // namespace

int findTopLevel(int start, const QString& text, const QString& what) {
    if (what.isEmpty()) return 0;
    // "，" stands for all three commas. The copy maps the other two onto it one character for one,
    // so positions found in `hay` are valid in `text`.
    if (what == QStringLiteral("，")) {
        QString hay = text;
        hay.replace(QChar(u'、'), QChar(u'，'));
        hay.replace(QChar(u','), QChar(u'，'));
        return firstOutside(hay, what, std::max(0, start), kTopOpen, kTopClose);
    }
    return firstOutside(text, what, std::max(0, start), kTopOpen, kTopClose);
}

int findLastTopLevel(const QString& text, const QString& what, int start) {
    if (what.isEmpty() || text.isEmpty()) return 0;
    // start is 1-based, and a match may begin at that character; a negative start searches from
    // the end. The loop guard matters because lastIndexOf treats a negative `from` as counting
    // from the end, so from == -1 must stop the loop instead of restarting at the end.
    int from = start < 0 ? static_cast<int>(text.size()) - 1 : start - 1;
    std::optional<BracketIndex> index;
    while (from >= 0) {
        const int idx = static_cast<int>(text.lastIndexOf(what, from));
        if (idx < 0) return 0;
        // Unlike findTopLevel, this also treats ASCII parentheses and ［］ as brackets.
        if (!index) index.emplace(text, kParseOpen, kParseClose);
        if (!index->inside(idx + 1)) return idx + 1;
        from = idx - 1;
    }
    return 0;
}

int findFirstOutside(const QString& text, const QString& what) {
    return firstOutside(text, what, 0, kParseOpen, kParseClose);
}

// Parts are cut from the original text, not the folded copy, so each separator keeps its own form.
// For example, "1、（2,3）" gives "1" and "（2,3）", and empty text gives one empty part.
QStringList splitTopLevel(const QString& text) {
    QString hay = text;
    hay.replace(QChar(u'、'), QChar(u'，'));
    hay.replace(QChar(u','), QChar(u'，'));
    QStringList parts;
    int start = 0;
    std::optional<BracketIndex> index;
    for (int i = 0; i < hay.size(); ++i) {
        if (hay[i] != u'，') continue;
        if (!index) index.emplace(hay, kTopOpen, kTopClose);
        if (index->inside(i + 1)) continue;
        parts << text.mid(start, i - start);
        start = i + 1;
    }
    parts << text.mid(start);
    return parts;
}

// Each kind of comma becomes its own brace token, so a value can pass through list splitting;
// unescapeSeparators maps each token back to the same comma.
QString escapeSeparators(const QString& s) {
    if (!s.contains(u',') && !s.contains(u'，') && !s.contains(u'、')) return s;
    QString r = s;
    r.replace(u',', QStringLiteral("{**}"));
    r.replace(u'，', QStringLiteral("{*/}"));
    r.replace(u'、', QStringLiteral("{//}"));
    return r;
}

QString unescapeSeparators(const QString& s) {
    if (!s.contains(u'{')) return s;
    QString r = s;
    r.replace(QStringLiteral("{**}"), QStringLiteral(","));
    r.replace(QStringLiteral("{*/}"), QStringLiteral("，"));
    r.replace(QStringLiteral("{//}"), QStringLiteral("、"));
    return r;
}

QString asciiHalfWidth(const QString& s) {
    QString r = s;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        // The full-width forms U+FF01 to U+FF5E sit at a fixed offset of 0xFEE0 above ASCII, and
        // U+3000 is the ideographic space.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(u - 0xFEE0);
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return r;
}

namespace {

bool asciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads a number at index i of `s` (already width-folded). Returns the end
// index of what was read; end == i when nothing reads.
int scanNumber(QStringView s, int i, double* value) {
    const int n = s.size();
    int p = i;
    // The "&H" prefix reads hexadecimal. "&HFFFF" has four digits and reads as a signed 16-bit -1,
    // while "&HFFFFFFFF" reads as a signed 32-bit -1. Nothing after "&H" reads nothing.
    if (p + 1 < n && s[p] == u'&' && (s[p + 1] == u'H' || s[p + 1] == u'h')) {
        int q = p + 2;
        quint64 v = 0;
        int digits = 0;
        while (q < n && s[q].unicode() < 128 && isxdigit(s[q].toLatin1())) {
            const char c = s[q].toLatin1();
            v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            ++q;
            ++digits;
        }
        if (digits == 0) return i;
        // Up to four digits are a 16-bit value and up to eight a 32-bit one,
        // both signed, as the platform reads them.
        if (digits <= 4)
            *value = static_cast<qint16>(static_cast<quint16>(v));
        else if (digits <= 8)
            *value = static_cast<qint32>(static_cast<quint32>(v));
        else
            *value = static_cast<double>(v);
        return q;
    }
    const int start = p;
    bool negative = false;
    // A lone sign with no digits leaves mant at 0 and returns i.
    if (p < n && (s[p] == u'+' || s[p] == u'-')) negative = s[p++] == u'-';
    int mant = 0;
    qint64 whole = 0;
    while (p < n && asciiDigit(s[p])) {
        // Only the first 18 digits accumulate, which keeps `whole` within qint64. The fast result
        // is used only below 16 digits, with no point and no exponent, where it is exact.
        if (mant < 18) whole = whole * 10 + (s[p].unicode() - '0');
        ++p, ++mant;
    }
    bool simple = mant > 0 && mant < 16;
    if (p < n && s[p] == u'.') {
        simple = false;
        ++p;
        while (p < n && asciiDigit(s[p])) ++p, ++mant;
    }
    if (mant == 0) return i;
    int end = p;
    // An "e" counts only with digits after it: "1e" reads 1 and ends before the "e", so
    // parseNumber rejects it and toNumber gives 1.
    if (p < n && (s[p] == u'e' || s[p] == u'E')) {
        int q = p + 1;
        if (q < n && (s[q] == u'+' || s[q] == u'-')) ++q;
        int ed = 0;
        while (q < n && asciiDigit(s[q])) ++q, ++ed;
        if (ed > 0) {
            end = q;
            simple = false;
        }
    }
    if (simple) {
        *value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
        return end;
    }
    bool ok = false;
    *value = s.mid(start, end - start).toDouble(&ok);
    if (!ok) *value = 0;
    return end;
}

bool plainAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

// Digits of either width with an optional sign: the common case, read
// without building a folded copy.
std::optional<double> parseSimpleInteger(const QString& s) {
    const QChar* d = s.constData();
    const int n = s.size();
    int i = 0;
    bool negative = false;
    if (n > 0 && (d[0] == u'-' || d[0] == u'－' || d[0] == u'+' || d[0] == u'＋')) {
        negative = d[0] == u'-' || d[0] == u'－';
        i = 1;
    }
    // At most 15 digits, so the sum stays exact as a double. A bare sign returns nullopt, and the
    // two digit widths may be mixed, as in "1２".
    if (i >= n || n - i > 15) return std::nullopt;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c >= '0' && c <= '9')
            v = v * 10 + (c - '0');
        else if (c >= 0xFF10 && c <= 0xFF19)
            v = v * 10 + (c - 0xFF10);
        else
            return std::nullopt;
    }
    return negative ? -static_cast<double>(v) : static_cast<double>(v);
}

std::optional<double> parseNumber(const QString& raw) {
    if (raw.isEmpty()) return std::nullopt;
    if (auto v = parseSimpleInteger(raw)) return v;
    // Plain ASCII text needs no width folding and no copy.
    const QString folded = plainAscii(raw) ? raw : asciiHalfWidth(raw);
    // Blanks are trimmed after folding, so full-width blanks go too; "－１．５" folds to "-1.5" and
    // reads -1.5.
    QStringView s(folded);
    while (!s.isEmpty() && isTrimBlank(s.front())) s = s.mid(1);
    while (!s.isEmpty() && isTrimBlank(s.back())) s.chop(1);
    if (s.isEmpty()) return std::nullopt;
    double v = 0;
    const int end = scanNumber(s, 0, &v);
    // The whole trimmed text must read as one number: "12abc" fails here.
    if (end == 0 || end != s.size()) return std::nullopt;
    return v;
}

bool isNumeric(const QString& s) {
    if (s.isEmpty()) return false;
    return parseNumber(s).has_value();
}

// Here a leading number is enough: "12abc" gives 12, while "abc" or "" gives 0.
double toNumber(const QString& s) {
    if (auto v = parseNumber(s)) return *v;
    const QString t = trimLeftBlanks(asciiHalfWidth(s));
    double v = 0;
    const int end = scanNumber(t, 0, &v);
    return end == 0 ? 0.0 : v;
}

QString formatNumber(double v) {
    if (std::isnan(v) || std::isinf(v)) return QStringLiteral("0");
    if (v == 0) return QStringLiteral("0");
    // Whole values below 1e15 print as integers, so 42.0 gives "42". 1e15 itself goes on to the
    // exponent form and prints "1E+15".
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(static_cast<qint64>(v));
    // The digits first: 15 significant ones, rounded, trailing zeros dropped.
    char buf[40];
    // "%.14e" gives 15 significant digits. For 1/3 this is "3.33333333333333e-01", leaving the
    // digits "333333333333333" and an exponent of -1.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    QByteArray digits;
    for (const char* c = buf; c < e; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    const bool negative = v < 0;
    const int count = static_cast<int>(digits.size());
    QByteArray out;
    if (negative) out += '-';
    // Small magnitudes stay fixed while the digits after the point number at
    // most 15 (0.333333333333333) and the exponent is above -15.
    if (exponent >= 15 || exponent <= -15 || (exponent < 0 && -exponent + count - 1 > 15)) {
        // The exponent form: one digit before the point, sign and at least
        // two digits after the "E".
        out += digits[0];
        if (count > 1) out += '.' + digits.mid(1);
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += QByteArray::number(magnitude);
    } else if (exponent >= 0) {
        if (count <= exponent + 1) {
            out += digits + QByteArray(exponent + 1 - count, '0');
        } else {
            // For 123.5, the digits are "1235" with exponent 2, giving "123.5".
            out += digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
        }
    } else {
        // For 1.5e-5, the digits are "15" with exponent -5, giving "0.000015".
        out += "0." + QByteArray(-exponent - 1, '0') + digits;
    }
    return QString::fromLatin1(out);
}

double roundHalfEven(double v) {
    return std::nearbyint(v);  // default rounding mode: to nearest, ties to even
}

qint32 toInt32(double v) {
    double r = roundHalfEven(v);
    // Values out of range saturate: 3e9 gives 2147483647.
    if (r > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    if (r < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(r);
}

// Only "true", "false" (in any case) and numbers are recognised, and a number is true when
// nonzero. Any other text, such as "ask", is false.
bool readTruthValue(const QString& s) {
    const QString t = trimBlanks(s);
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
    if (auto v = parseNumber(t)) return *v != 0;
    return false;
}

QString stripEnclosing(const QString& s, QChar first, QChar last) {
    if (s.size() >= 2 && s.front() == first && s.back() == last) return s.mid(1, s.size() - 2);
    return s;
}

bool isQuoted(const QString& s) {
    return s.size() >= 2 && s.front() == u'「' && s.back() == u'」';
}

QString dropRight(const QString& s, int n) {
    // Removing as many characters as the string has, or more, leaves an empty string.
    return n >= s.size() ? QString() : s.left(s.size() - n);
}

int countOccurrences(const QString& text, const QString& what) {
    if (text.isEmpty() || what.isEmpty()) return 0;
    return text.count(what);
}

// The search restarts one character after each hit, so occurrences may overlap: "aa" in "aaa" has
// its second at position 2. An n of 0 or less gives 0.
int nthPosition(const QString& text, const QString& what, int n) {
    int from = 0, pos = -1;
    for (int k = 0; k < n; ++k) {
        pos = text.indexOf(what, from);
        if (pos < 0) return 0;
        from = pos + 1;
    }
    return n > 0 ? pos + 1 : 0;
}

QString normalisePath(const QString& p) {
    QString r = p;
    r.replace(u'\\', u'/');
    return r;
}

// The folder keeps its trailing "/" and backslashes are turned into "/": "a\b.txt" gives "a/". A
// path with no separator gives an empty folder.
QString folderOf(const QString& path) {
    QString p = normalisePath(path);
    int i = p.lastIndexOf(u'/');
    return i < 0 ? QString() : p.left(i + 1);
}

// Either separator ends the folder, and the name is returned unconverted.
QString fileNameOf(const QString& path) {
    int i = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString withTrailingSeparator(const QString& p) {
    QString r = normalisePath(p);
    if (!r.endsWith(u'/')) r += u'/';
    return r;
}

QString toCrLf(const QString& s) {
    if (!s.contains(u'\n')) return s;
    QString r;
    r.reserve(s.size() + s.size() / 20);
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        // Only a bare "\n" gains a "\r"; an existing "\r\n" is left as it is.
        if (c == u'\n' && (i == 0 || s[i - 1] != u'\r')) r += u'\r';
        r += c;
    }
    return r;
}

}  // namespace vel
