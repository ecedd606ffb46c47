// The date and time functions: the clock, the parts of a date, weekdays, date
// arithmetic and the reading of dates and times written as text. Dates and times
// are texts in the forms of DateForms (Japanese unless VELMORA_LOCALE says
// otherwise); a text that names no date is reported and gives an empty result.
#include <QTime>
#include <cmath>

#include "core/engine.h"
#include "functions/dates.h"
#include "functions/functions.h"

namespace vel {

namespace {

const DateForms& forms() {
    return DateForms::current();
}

// Reports a missing argument; true when the raw argument text is empty.
bool missing(Engine& e, const QString& raw) {
    if (!trimBlanks(raw).isEmpty()) return false;
    e.reportError(34, kStyleWarning);
    return true;
}

// A value that names no date or time: error 8 with the text.
void reportNoDate(Engine& e, const QString& text) {
    e.reportError(8, kStyleWarning, text);
}

// A result outside the years the date functions keep.
void reportOutOfRange(Engine& e, const QString& what) {
    e.reportError(4, kStyleWarning, QStringLiteral("\\n") + what);
}

// The moment an evaluated text names; reported when it names none.
std::optional<Moment> readMoment(Engine& e, const QString& value) {
    auto m = forms().parse(value);
    if (!m) reportNoDate(e, value);
    return m;
}

// The optional date argument of the part functions: now when it is empty.
std::optional<Moment> momentArgument(Engine& e, const QString& raw) {
    const QString value = e.evaluateValue(raw);
    if (trimBlanks(value).isEmpty()) return momentNow();
    return readMoment(e, value);
}

// As momentArgument, for the parts that only a date has (year, month, weekday).
std::optional<QDate> dateArgument(Engine& e, const QString& raw) {
    const QString value = e.evaluateValue(raw);
    if (trimBlanks(value).isEmpty()) return QDate::currentDate();
    auto m = forms().parse(value);
    if (!m || !m->hasDate()) {
        reportNoDate(e, value);
        return std::nullopt;
    }
    return m->date;
}

// A whole amount of units (halves to even); nullopt for amounts no date reaches.
std::optional<qint64> wholeAmount(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return std::nullopt;
    return static_cast<qint64>(roundHalfEven(v));
}

// ---- the clock

// «今»: the date and time now; «今（年，月，日，時，分，秒）»: that moment, parts
// out of range rolling over (month 13 is January of the next year).
QString now(Engine& e, const QString& argument) {
    if (trimBlanks(argument).isEmpty()) return forms().dateTimeText(momentNow());
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0)) || missing(e, parts.value(1)) || missing(e, parts.value(2)))
        return QString();
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6 && i < parts.size(); ++i) v[i] = e.evaluateNumber(parts[i]);
    const auto m = composeMoment(v[0], v[1], v[2], v[3], v[4], v[5]);
    if (!m) {
        reportOutOfRange(e, argument);
        return QString();
    }
    return forms().dateTimeText(*m);
}

QString today(Engine&, const QString&) {
    return forms().dateText(QDate::currentDate());
}

QString timeNow(Engine&, const QString&) {
    return forms().timeText(momentNow().seconds);
}

// «タイマー»: seconds since midnight in single precision, with fractions.
QString timer(Engine&, const QString&) {
    const float seconds = static_cast<float>(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
    return formatNumber(QString::number(seconds, 'g', 7).toDouble());
}

// ---- parts of a date

QString yearOf(Engine& e, const QString& argument) {
    const auto d = dateArgument(e, argument);
    return d ? QString::number(d->year()) : QString();
}

QString monthOf(Engine& e, const QString& argument) {
    const auto d = dateArgument(e, argument);
    return d ? QString::number(d->month()) : QString();
}

QString dayOf(Engine& e, const QString& argument) {
    const auto d = dateArgument(e, argument);
    return d ? QString::number(d->day()) : QString();
}

QString hourOf(Engine& e, const QString& argument) {
    const auto m = momentArgument(e, argument);
    return m ? QString::number(m->seconds / 3600) : QString();
}

QString minuteOf(Engine& e, const QString& argument) {
    const auto m = momentArgument(e, argument);
    return m ? QString::number(m->seconds / 60 % 60) : QString();
}

QString secondOf(Engine& e, const QString& argument) {
    const auto m = momentArgument(e, argument);
    return m ? QString::number(m->seconds % 60) : QString();
}

// «曜日»: 1 for Sunday to 7 for Saturday.
QString weekdayOf(Engine& e, const QString& argument) {
    const auto d = dateArgument(e, argument);
    return d ? QString::number(weekdayNumber(*d)) : QString();
}

QString weekdayNameOf(Engine& e, const QString& argument) {
    const auto d = dateArgument(e, argument);
    return d ? forms().weekdayName(*d) : QString();
}

// ---- arithmetic

// The unit of «日付計算» and «日付差»; reported when it names none.
std::optional<DateUnit> unitArgument(Engine& e, const QString& raw) {
    const QString text = e.evaluateValue(raw);
    const DateUnit unit = dateUnitOf(text);
    if (unit == DateUnit::Invalid) {
        e.reportError(8, kStyleWarning, text);
        return std::nullopt;
    }
    return unit;
}

// «日付計算（単位，量，日付）»: the date plus the amount of units.
QString dateAdd(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0)) || missing(e, parts.value(1)) || missing(e, parts.value(2)))
        return QString();
    const auto unit = unitArgument(e, parts[0]);
    if (!unit) return QString();
    const double amountValue = e.evaluateNumber(parts[1]);
    const auto start = readMoment(e, e.evaluateValue(parts[2]));
    if (!start) return QString();
    const auto amount = wholeAmount(amountValue);
    const auto result = amount ? addToMoment(*start, *unit, *amount) : std::nullopt;
    if (!result) {
        reportOutOfRange(e, formatNumber(amountValue));
        return QString();
    }
    return forms().momentText(*result);
}

// «日付差（単位，日付１，日付２）»: unit boundaries from the first to the second.
QString dateDiff(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0)) || missing(e, parts.value(1)) || missing(e, parts.value(2)))
        return QString();
    const auto unit = unitArgument(e, parts[0]);
    if (!unit) return QString();
    const auto from = readMoment(e, e.evaluateValue(parts[1]));
    if (!from) return QString();
    const auto to = readMoment(e, e.evaluateValue(parts[2]));
    if (!to) return QString();
    const auto difference = momentDifference(*unit, *from, *to);
    return difference ? QString::number(*difference) : QString();
}

// «日付形式（テキスト）»: the date a text names, as a date text.
QString dateValue(Engine& e, const QString& argument) {
    if (missing(e, argument)) return QString();
    const QString text = e.evaluateValue(argument);
    const auto m = forms().parse(text);
    if (!m || !m->hasDate()) {
        reportNoDate(e, text);
        return QString();
    }
    return forms().dateText(m->date);
}

// «時間形式（テキスト）»: the time of day a text names, as a time text.
QString timeValue(Engine& e, const QString& argument) {
    if (missing(e, argument)) return QString();
    const auto m = readMoment(e, e.evaluateValue(argument));
    return m ? forms().timeText(m->seconds) : QString();
}

const FunctionEntry kFunctions[] = {
    {100, now},      {101, today},    {102, timeNow},   {103, timer},
    {104, yearOf},   {105, monthOf},  {106, dayOf},     {107, hourOf},
    {108, minuteOf}, {109, secondOf}, {110, weekdayOf}, {111, weekdayNameOf},
    {112, dateAdd},  {113, dateDiff}, {114, dateValue}, {115, timeValue},
};

}  // namespace

void registerDateTimeFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
