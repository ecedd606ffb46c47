// Dates and times as scripts see them: a calendar day and a time of day on the
// wall clock, without a time zone, so that arithmetic never shifts with daylight
// saving or with the machine the script runs on. Texts are read and written in
// the Japanese forms (2001/01/31, 12:34:56) unless the setting VELMORA_LOCALE
// names another locale, whose own short forms are used then.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace vel {

// A date, a time of day, or both. A moment without a date is a time of day alone
// (what "時間形式" gives); arithmetic puts such a time on the platform's day zero,
// 1899/12/30.
struct Moment {
    QDate date;       // invalid for a time of day alone
    int seconds = 0;  // seconds since midnight, 0 to 86399
    bool hasDate() const { return date.isValid(); }
};

// The years the date functions accept; anything outside is out of range rather
// than a wrapped or overflowed value.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// The text forms of dates and times of one locale.
class DateForms {
  public:
    // The forms of VELMORA_LOCALE, Japanese when it is unset or names no locale.
    static const DateForms& current();
    // The forms of a locale name such as "en_US"; Japanese for an empty name, for
    // "ja"/"ja_JP" and for a name that names no locale.
    static DateForms forLocale(const QString& name);

    bool isJapanese() const { return japanese_; }
    QString dateText(const QDate& date) const;
    QString timeText(int seconds) const;
    // A date and a time, always both ("今").
    QString dateTimeText(const Moment& m) const;
    // The platform's general form: a date at midnight prints without its time, a
    // time alone prints without a date.
    QString momentText(const Moment& m) const;
    QString weekdayName(const QDate& date) const;
    // Reads a date, a time, or a date followed by a time. Full-width characters
    // are accepted. Besides the locale's own form, 2001/1/31, 2001-01-31,
    // 2001.1.31, 2001年1月31日, Japanese era dates (平成13年1月31日, H13.1.31), a
    // weekday in brackets after the date, and times
    // such as 12:34, 12:34:56, 午後1:05, 1:05 PM and 12時34分56秒 are read.
    std::optional<Moment> parse(const QString& text) const;

  private:
    enum class Order { YearMonthDay, MonthDayYear, DayMonthYear };
    std::optional<QDate> readDate(const QString& s, int* consumed) const;
    std::optional<int> readTime(const QString& s) const;
    std::optional<Moment> readWithLocale(const QString& s) const;

    bool japanese_ = true;
    QLocale locale_;
    QString dateFormat_, timeFormat_;
    Order order_ = Order::YearMonthDay;
};

// Interval units of "日付計算" and "日付差": the Japanese words 年 月 日 時 分 秒 週
// and the platform's interval codes yyyy q m y d w ww h n s.
enum class DateUnit { Year, Quarter, Month, Day, Weekday, Week, Hour, Minute, Second, Invalid };
DateUnit dateUnitOf(const QString& text);

// The moment plus an amount of units; months and years that end on a day the
// target month lacks end on its last day (2001/1/31 plus a month is 2001/2/28).
// nullopt when the result leaves the years kFirstYear to kLastYear.
std::optional<Moment> addToMoment(const Moment& m, DateUnit unit, qint64 amount);

// The number of unit boundaries crossed from `from` to `to` (negative when `to`
// is earlier); calendar weeks start on Sunday.
std::optional<qint64> momentDifference(DateUnit unit, const Moment& from, const Moment& to);

// The moment of year, month, day, hour, minute and second, each read as a whole
// number; parts out of range roll over into the next larger part (month 13 is
// January of the next year, hour 24 midnight of the next day, day 0 the last day
// of the month before). nullopt when the result leaves the accepted years.
std::optional<Moment> composeMoment(double year, double month, double day, double hour,
                                    double minute, double second);

// 1 for Sunday to 7 for Saturday.
int weekdayNumber(const QDate& date);

// The wall-clock date and time now, to the second.
Moment momentNow();

}  // namespace vel
