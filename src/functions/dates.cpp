/*
 * Reads, writes and calculates moments: a QDate, null for a time of day alone, plus seconds since
 * midnight. DateForms uses fixed Japanese forms, or a locale's forms chosen by the VELMORA_LOCALE
 * environment setting. parse tries era dates, kanji and numeric dates in the locale's field order,
 * then times, and finally the locale's own formats. Arithmetic works on Julian days and seconds,
 * placing a time alone on dayZero. Any result outside kFirstYear to kLastYear becomes nullopt.
 */
#include "functions/dates.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <array>
#include <cmath>

#include "core/textops.h"

namespace vel {

namespace {

constexpr int kSecondsPerDay = 86400;

// Rounds toward negative infinity: floorDiv(-1, 86400) is -1, where C++ division gives 0.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b) {
    // The remainder takes the sign of b: floorMod(-1, 86400) is 86399.
    return a - floorDiv(a, b) * b;
}

// Julian day of a proleptic Gregorian date with astronomical year numbering, so
// that a month rolled back before year 1 still has a day number (it is then out
// of range, not undefined).
qint64 julianDayOf(qint64 year, int month, int day) {
    // Years are counted from 1 March so the leap day falls last; January and February belong to
    // the previous year.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yoe = year - era * 400;
    // (153 * index + 2) / 5 gives the days before each month from March: 0 for March, 31 for
    // April.
    const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years. Example: 2000-03-01 gives era 5, yoe 0
    // and doy 0, so 5 * 146097 - 719468 + 2440588 = 2451605.
    return era * 146097 + doe - 719468 + 2440588;
}

qint64 firstJulianDay() {
    return QDate(kFirstYear, 1, 1).toJulianDay();
}
qint64 lastJulianDay() {
    return QDate(kLastYear, 12, 31).toJulianDay();
}

// The day a time of day alone stands on in arithmetic.
QDate dayZero() {
    return QDate(1899, 12, 30);
}

// A moment from a day number and a count of seconds that may run past the day;
// nullopt outside the accepted years.
std::optional<Moment> momentAt(qint64 julianDay, qint64 seconds) {
    // Seconds beyond a day carry into the day number: -1 second on day J gives day J - 1 at 86399.
    julianDay += floorDiv(seconds, kSecondsPerDay);
    seconds = floorMod(seconds, kSecondsPerDay);
    if (julianDay < firstJulianDay() || julianDay > lastJulianDay()) return std::nullopt;
    return Moment{QDate::fromJulianDay(julianDay), static_cast<int>(seconds)};
}

// The moment plus whole months; a day past the end of the target month becomes
// its last day.
std::optional<Moment> addMonths(const QDate& date, int seconds, qint64 months) {
    // Counts far beyond the accepted years are refused before any arithmetic, so total stays
    // small.
    if (std::llabs(months) > 12LL * (kLastYear + 1)) return std::nullopt;
    const qint64 total = date.year() * 12LL + (date.month() - 1) + months;
    const qint64 year = floorDiv(total, 12);
    const int month = static_cast<int>(floorMod(total, 12)) + 1;
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    const int last = QDate(static_cast<int>(year), month, 1).daysInMonth();
    // Example: 31 January 2024 plus one month gives 29 February 2024.
    const QDate result(static_cast<int>(year), month, std::min(date.day(), last));
    return Moment{result, seconds};
}

std::optional<qint64> wholeNumber(double v) {
    // NaN, infinities and magnitudes over 1e12 are refused; other values are rounded by
    // roundHalfEven.
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return std::nullopt;
    return static_cast<qint64>(roundHalfEven(v));
}

// A year field as written: one or two digits are a year near now (00-29 the
// 2000s, 30-99 the 1900s), more digits are the year itself.
int fullYear(const QString& field) {
    const int y = field.toInt();
    // Example: "29" gives 2029, "30" gives 1930, "5" gives 2005 and "123" stays 123.
    if (field.size() <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

std::optional<QDate> validDate(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    // QDate rejects impossible days, such as 29 February 2023.
    if (!QDate::isValid(year, month, day)) return std::nullopt;
    return QDate(year, month, day);
}

bool startsWithCi(const QString& s, const QString& w) {
    // An empty word never matches, so an empty am or pm text from the locale is skipped.
    return !w.isEmpty() && s.startsWith(w, Qt::CaseInsensitive);
}
bool endsWithCi(const QString& s, const QString& w) {
    return !w.isEmpty() && s.endsWith(w, Qt::CaseInsensitive);
}

// Indexed by weekdayNumber - 1, Sunday first.
const std::array<const char16_t*, 7> kJapaneseWeekdays = {
    u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};

// A date in a Japanese era: 平成13年1月31日, 平成元年5月1日, H13.1.31, H13/1/31.
// *consumed is set when the text has the form, even when the date is invalid.
std::optional<QDate> readEraDate(const QString& s, int* consumed) {
    static const QRegularExpression longRe(QStringLiteral(
        R"(^(明治|大正|昭和|平成|令和)\s*(\d{1,2}|元)\s*年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日)"));
    // Through \3 the separator must be the same both times. The lookahead stops a match that is
    // only the start of a longer number or a time.
    static const QRegularExpression shortRe(
        QStringLiteral(
            R"(^([MTSHR])\s*(\d{1,2})\s*([/.\-])\s*(\d{1,2})\s*\3\s*(\d{1,2})(?![\d.:/\-]))"),
        QRegularExpression::CaseInsensitiveOption);
    static const struct {
        const char16_t* name;
        char16_t letter;
        int firstYear;
    } kEras[] = {{u"明治", u'M', 1868},
                 {u"大正", u'T', 1912},
                 {u"昭和", u'S', 1926},
                 {u"平成", u'H', 1989},
                 {u"令和", u'R', 2019}};
    QRegularExpressionMatch m = longRe.match(s);
    int monthField = 3, dayField = 4;
    if (!m.hasMatch()) {
        m = shortRe.match(s);
        monthField = 4;
        dayField = 5;
    }
    if (!m.hasMatch()) return std::nullopt;
    *consumed = m.capturedLength(0);
    // Upper-casing lets a lower-case letter match, since shortRe ignores case.
    const QString era = m.captured(1).toUpper();
    const QString yearText = m.captured(2);
    const int yearInEra = yearText == QStringLiteral("元") ? 1 : yearText.toInt();
    for (const auto& e : kEras) {
        if (era != QString::fromUtf16(e.name) && era != QString(QChar(e.letter))) continue;
        // Year 0 of an era is refused, but *consumed stays set, so readDate tries no other form.
        if (yearInEra < 1) return std::nullopt;
        // Example: 平成13年1月31日 gives 1989 + 13 - 1 = 2001, so 31 January 2001.
        return validDate(e.firstYear + yearInEra - 1, m.captured(monthField).toInt(),
                         m.captured(dayField).toInt());
    }
    return std::nullopt;
}

}  // namespace

// ---- locale forms

DateForms DateForms::forLocale(const QString& name) {
    DateForms f;
    QString n = name.trimmed();
    // POSIX-style names carry an encoding or a modifier that QLocale does not read.
    n = n.section(u'.', 0, 0).section(u'@', 0, 0);
    if (n.isEmpty()) return f;
    const QLocale locale(n);
    // An empty name, the C locale or a Japanese locale keeps the default forms.
    if (locale.language() == QLocale::C || locale.language() == QLocale::Japanese) return f;
    f.japanese_ = false;
    f.locale_ = locale;

    // Short forms keep the whole year so that a date written out reads back.
    QString date = locale.dateFormat(QLocale::ShortFormat);
    const int y = date.indexOf(u'y');
    // Example: "M/d/yy" becomes "M/d/yyyy"; a format that already has yyyy is left as it is.
    if (y >= 0 && !date.contains(QStringLiteral("yyyy"))) {
        int end = y;
        while (end < date.size() && date[end] == u'y') ++end;
        date.replace(y, end - y, QStringLiteral("yyyy"));
    }
    f.dateFormat_ = date;
    const int yp = date.indexOf(u'y'), mp = date.indexOf(u'M'), dp = date.indexOf(u'd');
    // Example: "dd.MM.yyyy" has d before M and gives DayMonthYear, while "yyyy-MM-dd" gives
    // YearMonthDay. A format lacking any field keeps the default order.
    if (yp >= 0 && mp >= 0 && dp >= 0) {
        if (yp < mp && mp < dp)
            f.order_ = Order::YearMonthDay;
        else if (dp < mp)
            f.order_ = Order::DayMonthYear;
        else
            f.order_ = Order::MonthDayYear;
    }

    // Times carry their seconds, as the platform writes them.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    if (!time.contains(QStringLiteral("ss"))) {
        const int mm = time.indexOf(QStringLiteral("mm"));
        if (mm >= 0) {
            // Example: "h:mm AP" becomes "h:mm:ss AP". The character before the minutes is reused
            // as separator, or a colon when mm starts the format.
            const QChar sep = mm > 0 ? time[mm - 1] : QChar(u':');
            time.insert(mm + 2, QString(sep) + QStringLiteral("ss"));
        }
    }
    f.timeFormat_ = time;
    return f;
}

const DateForms& DateForms::current() {
    // Read once per value of the setting: a process that changes it between runs
    // (tests do) gets the new forms.
    static QString cachedName;
    static DateForms cached;
    static bool ready = false;
    const QString name = qEnvironmentVariable("VELMORA_LOCALE");
    // Callers always get the same static object, reassigned whenever the setting changes.
    if (!ready || name != cachedName) {
        cached = forLocale(name);
        cachedName = name;
        ready = true;
    }
    return cached;
}

QString DateForms::dateText(const QDate& date) const {
    if (japanese_)
        return QString::asprintf("%04d/%02d/%02d", date.year(), date.month(), date.day());
    return locale_.toString(date, dateFormat_);
}

QString DateForms::timeText(int seconds) const {
    if (japanese_)
        return QString::asprintf("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return locale_.toString(QTime::fromMSecsSinceStartOfDay(seconds * 1000), timeFormat_);
}

QString DateForms::dateTimeText(const Moment& m) const {
    // A time of day alone is written on dayZero, 1899/12/30 in the Japanese form.
    const QDate date = m.hasDate() ? m.date : dayZero();
    return dateText(date) + u' ' + timeText(m.seconds);
}

QString DateForms::momentText(const Moment& m) const {
    if (!m.hasDate()) return timeText(m.seconds);
    // A date at midnight is written as the date alone; its time is zero when read back.
    if (m.seconds == 0) return dateText(m.date);
    return dateTimeText(m);
}

QString DateForms::weekdayName(const QDate& date) const {
    // weekdayNumber gives 1 for Sunday, matching the table's order.
    if (japanese_) return QString::fromUtf16(kJapaneseWeekdays[weekdayNumber(date) - 1]);
    return locale_.dayName(date.dayOfWeek(), QLocale::LongFormat);
}

// ---- reading

std::optional<QDate> DateForms::readDate(const QString& s, int* consumed) const {
    static const QRegularExpression japaneseRe(
        QStringLiteral(R"(^(\d{1,4})\s*年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日)"));
    static const QRegularExpression monthDayRe(
        QStringLiteral(R"(^(\d{1,2})\s*月\s*(\d{1,2})\s*日)"));
    static const QRegularExpression threeRe(
        QStringLiteral(R"(^(\d{1,4})\s*([/.\-])\s*(\d{1,2})\s*\2\s*(\d{1,4})(?![\d.:/\-]))"));
    static const QRegularExpression twoRe(
        QStringLiteral(R"(^(\d{1,4})\s*([/\-])\s*(\d{1,2})(?![\d.:/\-]))"));

    if (auto era = readEraDate(s, consumed)) return era;
    // The text had the era form but no valid date, so no other form is tried.
    if (*consumed > 0) return std::nullopt;
    QRegularExpressionMatch m = japaneseRe.match(s);
    if (m.hasMatch()) {
        *consumed = m.capturedLength(0);
        return validDate(fullYear(m.captured(1)), m.captured(2).toInt(), m.captured(3).toInt());
    }
    m = monthDayRe.match(s);
    if (m.hasMatch()) {
        *consumed = m.capturedLength(0);
        // A month and day written with kanji markers fall in the current year.
        return validDate(QDate::currentDate().year(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    m = threeRe.match(s);
    if (m.hasMatch()) {
        *consumed = m.capturedLength(0);
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        // A first part of three or more digits is the year. For a year-first locale the first part
        // is also the year, unless the last part has three or more digits. Otherwise the locale's
        // order decides: "1/2/2024" is 2 January in month-first order and 1 February in day-first
        // order.
        if (a.size() >= 3 || (order_ == Order::YearMonthDay && c.size() < 3))
            return validDate(fullYear(a), b.toInt(), c.toInt());
        if (order_ == Order::DayMonthYear) return validDate(fullYear(c), b.toInt(), a.toInt());
        return validDate(fullYear(c), a.toInt(), b.toInt());
    }
    m = twoRe.match(s);
    if (m.hasMatch()) {
        *consumed = m.capturedLength(0);
        const QString a = m.captured(1), b = m.captured(3);
        // A whole year first names a month; otherwise a day of this year.
        if (a.size() >= 3) return validDate(a.toInt(), b.toInt(), 1);
        const int year = QDate::currentDate().year();
        if (order_ == Order::DayMonthYear) return validDate(year, b.toInt(), a.toInt());
        return validDate(year, a.toInt(), b.toInt());
    }
    return std::nullopt;
}

std::optional<int> DateForms::readTime(const QString& text) const {
    static const QRegularExpression colonRe(
        QStringLiteral(R"(^(\d{1,2})\s*:\s*(\d{1,2})(?:\s*:\s*(\d{1,2})(?:\.\d*)?)?$)"));
    static const QRegularExpression kanjiRe(
        QStringLiteral(R"(^(\d{1,2})\s*時(?:\s*(\d{1,2})\s*分(?:\s*(\d{1,2})\s*秒)?)?$)"));

    // A morning or afternoon mark, before or after the time.
    QString s = text.trimmed();
    int half = 0;  // 1 morning, 2 afternoon
    QStringList am = {QStringLiteral("午前"), QStringLiteral("A.M."), QStringLiteral("AM")};
    QStringList pm = {QStringLiteral("午後"), QStringLiteral("P.M."), QStringLiteral("PM")};
    if (!japanese_) {
        am << locale_.amText();
        pm << locale_.pmText();
    }
    // Morning marks are tried before afternoon ones, and only the first mark found at either end
    // is removed.
    for (int k = 0; k < 2 && half == 0; ++k) {
        for (const QString& w : (k == 0 ? am : pm)) {
            if (startsWithCi(s, w)) {
                s = s.mid(w.size()).trimmed();
                half = k + 1;
                break;
            }
            if (endsWithCi(s, w)) {
                s = s.left(s.size() - w.size()).trimmed();
                half = k + 1;
                break;
            }
        }
    }

    QRegularExpressionMatch m = colonRe.match(s);
    // The colon form takes optional seconds and drops any fraction. The kanji form takes the hour
    // alone or with minutes and seconds; missing captures read as 0.
    if (!m.hasMatch()) m = kanjiRe.match(s);
    if (!m.hasMatch()) return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).toInt();
    if (minute > 59 || second > 59) return std::nullopt;
    if (half != 0) {
        // With a mark, 12 AM becomes 0, 3 PM becomes 15 and 12 PM stays 12; hours over 12 are
        // refused.
        if (hour > 12) return std::nullopt;
        if (half == 1 && hour == 12) hour = 0;
        if (half == 2 && hour < 12) hour += 12;
    }
    if (hour > 23) return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

std::optional<Moment> DateForms::readWithLocale(const QString& s) const {
    const QString dateTimeFormats[] = {locale_.dateTimeFormat(QLocale::LongFormat),
                                       locale_.dateTimeFormat(QLocale::ShortFormat),
                                       dateFormat_ + u' ' + timeFormat_};
    // The first valid result inside the accepted years wins. Date-time formats are tried before
    // date-only ones, which give midnight.
    for (const QString& f : dateTimeFormats) {
        const QDateTime dt = locale_.toDateTime(s, f);
        if (dt.isValid() && dt.date().year() >= kFirstYear && dt.date().year() <= kLastYear)
            return Moment{dt.date(), dt.time().msecsSinceStartOfDay() / 1000};
    }
    const QString dateFormats[] = {locale_.dateFormat(QLocale::LongFormat),
                                   locale_.dateFormat(QLocale::ShortFormat), dateFormat_};
    for (const QString& f : dateFormats) {
        const QDate d = locale_.toDate(s, f);
        if (d.isValid() && d.year() >= kFirstYear && d.year() <= kLastYear) return Moment{d, 0};
    }
    return std::nullopt;
}

std::optional<Moment> DateForms::parse(const QString& text) const {
    static const QRegularExpression weekdayRe(QStringLiteral(R"(\([^()]*\))"));
    QString s = asciiHalfWidth(text).simplified();
    if (s.isEmpty()) return std::nullopt;
    const QString original = s;
    // Parenthesised text, such as a weekday after the date, is dropped before reading.
    s.remove(weekdayRe);
    s = s.simplified();

    int consumed = 0;
    if (auto date = readDate(s, &consumed)) {
        QString rest = s.mid(consumed).trimmed();
        // An ISO-style T between date and time, as in 2024-01-02T10:30, is skipped.
        if (rest.startsWith(u'T') && rest.size() > 1 && rest[1].isDigit()) rest.remove(0, 1);
        if (rest.isEmpty()) return Moment{*date, 0};
        // A date followed by text that is not a time falls through to the locale formats, or fails
        // in the Japanese forms.
        if (auto time = readTime(rest)) return Moment{*date, *time};
    } else if (consumed == 0) {
        // Only text with no date part is read as a time alone, with a null date.
        if (auto time = readTime(s)) return Moment{QDate(), *time};
    }
    // The locale formats get the text with its parenthesised parts still in place.
    if (!japanese_) return readWithLocale(original);
    return std::nullopt;
}

// ---- arithmetic

DateUnit dateUnitOf(const QString& text) {
    const QString u = asciiHalfWidth(text).trimmed().toLower();
    static const struct {
        const char16_t* word;
        DateUnit unit;
    } kUnits[] = {
        {u"年", DateUnit::Year},   {u"月", DateUnit::Month},  {u"日", DateUnit::Day},
        {u"時", DateUnit::Hour},   {u"分", DateUnit::Minute}, {u"秒", DateUnit::Second},
        {u"週", DateUnit::Week},   {u"yyyy", DateUnit::Year}, {u"q", DateUnit::Quarter},
        {u"m", DateUnit::Month},   {u"y", DateUnit::Day},     {u"d", DateUnit::Day},
        {u"w", DateUnit::Weekday}, {u"ww", DateUnit::Week},   {u"h", DateUnit::Hour},
        {u"n", DateUnit::Minute},  {u"s", DateUnit::Second},
    };
    // Matched after trimming and lower-casing, so "YYYY" and " m " match. "y" gives Day and "w"
    // gives Weekday, which addToMoment steps by single days.
    for (const auto& k : kUnits)
        if (u == QString::fromUtf16(k.word)) return k.unit;
    return DateUnit::Invalid;
}

std::optional<Moment> addToMoment(const Moment& m, DateUnit unit, qint64 amount) {
    // A time of day alone is calculated as a time on dayZero.
    const QDate base = m.hasDate() ? m.date : dayZero();
    const qint64 day = base.toJulianDay();
    std::optional<Moment> r;
    // Bounds keep every product below the range of 64-bit integers; anything
    // larger leaves the accepted years anyway.
    const qint64 limitDays = 10LL * 366 * (kLastYear + 1);
    switch (unit) {
        case DateUnit::Year:
            // Keeps amount * 12 within addMonths' own limit.
            if (std::llabs(amount) > kLastYear + 1) return std::nullopt;
            r = addMonths(base, m.seconds, amount * 12);
            break;
        case DateUnit::Quarter:
            if (std::llabs(amount) > 4LL * (kLastYear + 1)) return std::nullopt;
            r = addMonths(base, m.seconds, amount * 3);
            break;
        case DateUnit::Month:
            r = addMonths(base, m.seconds, amount);
            break;
        case DateUnit::Day:
        case DateUnit::Weekday:
        case DateUnit::Week: {
            const qint64 days = unit == DateUnit::Week ? 7 : 1;
            if (std::llabs(amount) > limitDays) return std::nullopt;
            r = momentAt(day + amount * days, m.seconds);
            break;
        }
        case DateUnit::Hour:
        case DateUnit::Minute:
        case DateUnit::Second: {
            const qint64 step = unit == DateUnit::Hour ? 3600 : unit == DateUnit::Minute ? 60 : 1;
            if (std::llabs(amount) > limitDays * kSecondsPerDay / step) return std::nullopt;
            // Example: 23:00 plus 2 hours gives the next day at 01:00, carried by momentAt.
            r = momentAt(day, m.seconds + amount * step);
            break;
        }
        case DateUnit::Invalid:
            return std::nullopt;
    }
    // A time of day alone stays one while the arithmetic keeps it on its day.
    if (r && !m.hasDate() && r->date == dayZero()) r->date = QDate();
    return r;
}

std::optional<qint64> momentDifference(DateUnit unit, const Moment& from, const Moment& to) {
    const QDate a = from.hasDate() ? from.date : dayZero();
    const QDate b = to.hasDate() ? to.date : dayZero();
    const qint64 ja = a.toJulianDay(), jb = b.toJulianDay();
    const qint64 ta = ja * kSecondsPerDay + from.seconds, tb = jb * kSecondsPerDay + to.seconds;
    switch (unit) {
        case DateUnit::Year:
            // Year, quarter and month count calendar boundaries crossed, ignoring day and time:
            // 2023-12-31 to 2024-01-01 is one year.
            return b.year() - a.year();
        case DateUnit::Quarter:
            return (b.year() * 4LL + (b.month() - 1) / 3) - (a.year() * 4LL + (a.month() - 1) / 3);
        case DateUnit::Month:
            return (b.year() * 12LL + b.month()) - (a.year() * 12LL + a.month());
        case DateUnit::Day:
            return jb - ja;
        case DateUnit::Weekday:
            // Whole 7-day spans, truncated toward zero: 13 days give 1 and -13 give -1.
            return (jb - ja) / 7;
        case DateUnit::Week: {
            // Each date moves back to its Sunday, so this counts Sundays crossed: Saturday to the
            // next day gives 1.
            const qint64 sundayA = ja - (weekdayNumber(a) - 1);
            const qint64 sundayB = jb - (weekdayNumber(b) - 1);
            return (sundayB - sundayA) / 7;
        }
        case DateUnit::Hour:
            // Hour boundaries crossed: 10:59:59 to 11:00:00 gives 1.
            return floorDiv(tb, 3600) - floorDiv(ta, 3600);
        case DateUnit::Minute:
            return floorDiv(tb, 60) - floorDiv(ta, 60);
        case DateUnit::Second:
            return tb - ta;
        case DateUnit::Invalid:
            break;
    }
    return std::nullopt;
}

std::optional<Moment> composeMoment(double year, double month, double day, double hour,
                                    double minute, double second) {
    const auto y = wholeNumber(year), mo = wholeNumber(month), d = wholeNumber(day);
    const auto h = wholeNumber(hour), mi = wholeNumber(minute), s = wholeNumber(second);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    // Month overflow carries into the year: year 2024 with month 14 gives February 2025, and month
    // 0 gives December of the year before.
    const qint64 totalMonths = *y * 12 + (*mo - 1);
    const qint64 fullYear = floorDiv(totalMonths, 12);
    const int fullMonth = static_cast<int>(floorMod(totalMonths, 12)) + 1;
    // The bound keeps julianDayOf within 64-bit range; momentAt then applies the accepted years.
    if (std::llabs(fullYear) > 1000000) return std::nullopt;
    const qint64 first = julianDayOf(fullYear, fullMonth, 1);
    // Out-of-range days and seconds carry through the Julian day: day 0 of February 2025 is 31
    // January 2025, and 25:00 rolls into the next day.
    return momentAt(first + (*d - 1), *h * 3600 + *mi * 60 + *s);
}

int weekdayNumber(const QDate& date) {
    // QDate counts Monday as 1 and Sunday as 7, so Sunday gives 1, Monday 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

Moment momentNow() {
    const QDateTime now = QDateTime::currentDateTime();
    // Local time, with milliseconds dropped.
    return Moment{now.date(), now.time().msecsSinceStartOfDay() / 1000};
}

}  // namespace vel
