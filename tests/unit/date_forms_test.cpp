// Reading, writing and computing with dates, independent of today's date and of
// the machine's time zone: every case names its dates.
#include <gtest/gtest.h>

#include "functions/dates.h"

namespace vel {
namespace {

// An empty locale name gives the Japanese forms, which every reading and writing helper below
// uses.
const DateForms japanese = DateForms::forLocale(QString());

QString written(const QString& text) {
    const auto m = japanese.parse(text);
    return m ? japanese.momentText(*m) : QStringLiteral("<none>");
}

// The written form pads month and day but not the hour, leaves out a midnight time, and turns 午後
// or PM into 24-hour time. Two-digit years 01 and 99 become 2001 and 1999, an era's first year may
// be written 元年, and the era letter may be upper or lower case.
TEST(DateForms, ReadsCommonJapaneseForms) {
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"2001/1/31", u"2001/01/31"},
        {u"2001/01/31", u"2001/01/31"},
        {u"2001-01-31", u"2001/01/31"},
        {u"2001.1.31", u"2001/01/31"},
        {u"2001年1月31日", u"2001/01/31"},
        {u"２００１／１／３１", u"2001/01/31"},
        {u"２００１年１月３１日", u"2001/01/31"},
        {u"2001/1/31 12:34:56", u"2001/01/31 12:34:56"},
        {u"2001/1/31 9:05", u"2001/01/31 9:05:00"},
        {u"2001-01-31T12:34:56", u"2001/01/31 12:34:56"},
        {u"2001年1月31日 12時34分56秒", u"2001/01/31 12:34:56"},
        {u"2001年1月31日(水) 午後1:05", u"2001/01/31 13:05:00"},
        {u"2001/1/31 1:05 PM", u"2001/01/31 13:05:00"},
        {u"2001/1/31 12:00 AM", u"2001/01/31"},
        {u"2001/1/31 0:00:00", u"2001/01/31"},
        {u"　２００１／１／３１　１２：３４　", u"2001/01/31 12:34:00"},
        {u"01/1/31", u"2001/01/31"},
        {u"99/12/31", u"1999/12/31"},
        {u"12:34:56", u"12:34:56"},
        {u"0:00:00", u"0:00:00"},
        {u"1800/2/28", u"1800/02/28"},
        {u"0100/1/1", u"0100/01/01"},
        {u"9999/12/31 23:59:59", u"9999/12/31 23:59:59"},
        {u"平成13年1月31日", u"2001/01/31"},
        {u"平成元年5月1日 10:00", u"1989/05/01 10:00:00"},
        {u"令和２年２月２９日", u"2020/02/29"},
        {u"H13.1.31", u"2001/01/31"},
        {u"s64/1/7", u"1989/01/07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

// Days that do not exist, such as 2001/2/29 or 平成13年2月29日, are refused. So are years 0000 and
// 10000, out-of-range times, 13:00 PM, trailing text, an unknown era letter, and bare numbers such
// as 12 or 64.5.
TEST(DateForms, RefusesTextsThatNameNoDate) {
    for (const char16_t* text :
         {u"", u"abc", u"2001/2/29", u"2001/13/1", u"2001/1/32", u"10000/1/1", u"0000/1/1",
          u"2001/1/31 25:00", u"2001/1/31 12:60", u"2001/1/31 xyz", u"12", u"64.5", u"13:00 PM",
          u"平成13年2月29日", u"X13.1.31"})
        EXPECT_FALSE(japanese.parse(QString::fromUtf16(text)).has_value())
            << QString::fromUtf16(text).toStdString();
}

// A time alone keeps only the seconds since midnight, here 43200+2040+56 = 45296.
TEST(DateForms, TimeAloneHasNoDate) {
    const auto m = japanese.parse(QStringLiteral("12:34:56"));
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->hasDate());
    EXPECT_EQ(m->seconds, 12 * 3600 + 34 * 60 + 56);
}

// weekdayNumber counts from Sunday as 1 to Saturday as 7, so a Wednesday is 4.
TEST(DateForms, JapaneseWeekdaysStartOnSunday) {
    EXPECT_EQ(weekdayNumber(QDate(2001, 1, 28)), 1);  // a Sunday
    EXPECT_EQ(weekdayNumber(QDate(2001, 2, 3)), 7);   // a Saturday
    EXPECT_EQ(japanese.weekdayName(QDate(2001, 1, 28)), QStringLiteral("日曜日"));
    EXPECT_EQ(japanese.weekdayName(QDate(2001, 1, 31)), QStringLiteral("水曜日"));
    EXPECT_EQ(japanese.weekdayName(QDate(2001, 2, 3)), QStringLiteral("土曜日"));
    // Long before 1900 the calendar still holds: 1800/1/1 was a Wednesday.
    EXPECT_EQ(weekdayNumber(QDate(1800, 1, 1)), 4);
}

// m is 2001/1/31 13:05:06. The US date and time text is checked only by its start, since what
// follows the time comes from the locale's forms. The German forms, named with a codeset suffix,
// read 2.3.2001 day first, as 2 March.
TEST(DateForms, UserLocaleFormsAreUsedWhenNamed) {
    const DateForms us = DateForms::forLocale(QStringLiteral("en_US"));
    EXPECT_FALSE(us.isJapanese());
    const Moment m{QDate(2001, 1, 31), 13 * 3600 + 5 * 60 + 6};
    EXPECT_EQ(us.dateText(m.date), QStringLiteral("1/31/2001"));
    EXPECT_TRUE(us.dateTimeText(m).startsWith(QStringLiteral("1/31/2001 1:05:06")));
    EXPECT_EQ(us.weekdayName(m.date), QStringLiteral("Wednesday"));
    // What it writes it reads back; the month comes first in this locale.
    const auto back = us.parse(us.dateTimeText(m));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->date, m.date);
    EXPECT_EQ(back->seconds, m.seconds);
    const auto usDate = us.parse(QStringLiteral("2/3/2001"));
    ASSERT_TRUE(usDate.has_value());
    EXPECT_EQ(usDate->date, QDate(2001, 2, 3));
    // A year written first is read as a year in every locale.
    const auto iso = us.parse(QStringLiteral("2001/1/31"));
    ASSERT_TRUE(iso.has_value());
    EXPECT_EQ(iso->date, QDate(2001, 1, 31));

    const DateForms de = DateForms::forLocale(QStringLiteral("de_DE.UTF-8"));
    const auto german = de.parse(QStringLiteral("2.3.2001"));
    ASSERT_TRUE(german.has_value());
    EXPECT_EQ(german->date, QDate(2001, 3, 2));
    EXPECT_EQ(de.weekdayName(QDate(2001, 1, 31)), QStringLiteral("Mittwoch"));
}

// A name such as C, which names no language, also gives the Japanese forms.
TEST(DateForms, UnknownOrJapaneseLocaleNamesGiveTheJapaneseForms) {
    EXPECT_TRUE(DateForms::forLocale(QStringLiteral("ja_JP")).isJapanese());
    EXPECT_TRUE(DateForms::forLocale(QStringLiteral("C")).isJapanese());
    EXPECT_TRUE(DateForms::forLocale(QString()).isJapanese());
}

// Hours, minutes and seconds fold into the single seconds field, so at(2001, 1, 31, 12) holds
// 43200.
Moment at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Moment{QDate(y, mo, d), h * 3600 + mi * 60 + s};
}

QString added(DateUnit unit, qint64 amount, const Moment& m) {
    const auto r = addToMoment(m, unit, amount);
    return r ? japanese.momentText(*r) : QStringLiteral("<none>");
}

// Adding months keeps the day when it exists and otherwise takes the month's last day: 1/31 plus
// one month is 2/28, or 2/29 in 2004. A quarter is three months, so 2001/11/30 becomes 2002/02/28.
// Hours and minutes carry into the date.
TEST(DateArithmetic, AddsEveryUnitAndKeepsTheMonthEnd) {
    EXPECT_EQ(added(DateUnit::Month, 1, at(2001, 1, 31)), QStringLiteral("2001/02/28"));
    EXPECT_EQ(added(DateUnit::Month, 1, at(2004, 1, 31)), QStringLiteral("2004/02/29"));
    EXPECT_EQ(added(DateUnit::Month, -1, at(2001, 3, 31)), QStringLiteral("2001/02/28"));
    EXPECT_EQ(added(DateUnit::Month, 13, at(2001, 1, 15)), QStringLiteral("2002/02/15"));
    EXPECT_EQ(added(DateUnit::Year, 1, at(2004, 2, 29)), QStringLiteral("2005/02/28"));
    EXPECT_EQ(added(DateUnit::Quarter, 1, at(2001, 11, 30)), QStringLiteral("2002/02/28"));
    EXPECT_EQ(added(DateUnit::Day, 30, at(2001, 1, 1)), QStringLiteral("2001/01/31"));
    EXPECT_EQ(added(DateUnit::Day, -1, at(2001, 3, 1)), QStringLiteral("2001/02/28"));
    EXPECT_EQ(added(DateUnit::Week, 2, at(2001, 1, 31)), QStringLiteral("2001/02/14"));
    EXPECT_EQ(added(DateUnit::Hour, 12, at(2001, 1, 31, 12)), QStringLiteral("2001/02/01"));
    EXPECT_EQ(added(DateUnit::Minute, -1, at(2001, 1, 1)), QStringLiteral("2000/12/31 23:59:00"));
    EXPECT_EQ(added(DateUnit::Second, 86399, at(2001, 1, 1)),
              QStringLiteral("2001/01/01 23:59:59"));
}

// Results after 9999/12/31 or before 1/1/1 give no result, and so do amounts far beyond the
// calendar; they do not wrap around.
TEST(DateArithmetic, StaysInsideTheAcceptedYears) {
    EXPECT_EQ(added(DateUnit::Day, 1, at(9999, 12, 31)), QStringLiteral("<none>"));
    EXPECT_EQ(added(DateUnit::Year, 1, at(9999, 1, 1)), QStringLiteral("<none>"));
    EXPECT_EQ(added(DateUnit::Second, -1, at(1, 1, 1)), QStringLiteral("<none>"));
    EXPECT_EQ(added(DateUnit::Day, 4000000000000LL, at(2001, 1, 1)), QStringLiteral("<none>"));
    EXPECT_EQ(added(DateUnit::Second, -4000000000000000LL, at(2001, 1, 1)),
              QStringLiteral("<none>"));
    EXPECT_EQ(added(DateUnit::Year, -100, at(1850, 6, 1)), QStringLiteral("1750/06/01"));
}

// A date-less moment counts as lying on 1899/12/30. Noon plus 1 hour stays a bare time, but noon
// plus 13 hours is 25:00, which is 1899/12/31 at 1:00.
TEST(DateArithmetic, TimeAloneStaysATimeOnItsDay) {
    const Moment noon{QDate(), 12 * 3600};
    EXPECT_EQ(added(DateUnit::Hour, 1, noon), QStringLiteral("13:00:00"));
    EXPECT_EQ(added(DateUnit::Hour, 13, noon), QStringLiteral("1899/12/31 1:00:00"));
}

// -999999 marks a difference that gave no result.
qint64 difference(DateUnit unit, const Moment& a, const Moment& b) {
    return momentDifference(unit, a, b).value_or(-999999);
}

// Differences count unit boundaries crossed, not elapsed time: 23:59 to 0:01 the next day is 1
// day, and 12/31 to 1/1 is 1 year. With the later date first, months give (2001-2002)*12 + (1-3) =
// -14.
TEST(DateArithmetic, CountsUnitBoundaries) {
    EXPECT_EQ(difference(DateUnit::Day, at(2001, 1, 1), at(2001, 1, 31)), 30);
    EXPECT_EQ(difference(DateUnit::Day, at(2001, 1, 31), at(2001, 1, 1)), -30);
    EXPECT_EQ(difference(DateUnit::Day, at(2001, 1, 1, 23, 59), at(2001, 1, 2, 0, 1)), 1);
    EXPECT_EQ(difference(DateUnit::Year, at(2001, 12, 31), at(2002, 1, 1)), 1);
    EXPECT_EQ(difference(DateUnit::Month, at(2001, 1, 31), at(2001, 2, 1)), 1);
    EXPECT_EQ(difference(DateUnit::Month, at(2002, 3, 1), at(2001, 1, 1)), -14);
    EXPECT_EQ(difference(DateUnit::Quarter, at(2001, 3, 31), at(2001, 4, 1)), 1);
    EXPECT_EQ(difference(DateUnit::Hour, at(2001, 1, 1, 10, 59), at(2001, 1, 1, 11, 0)), 1);
    EXPECT_EQ(difference(DateUnit::Minute, at(2001, 1, 1), at(2001, 1, 2)), 1440);
    EXPECT_EQ(difference(DateUnit::Second, at(2001, 1, 1), at(2001, 1, 1, 0, 1, 1)), 61);
    EXPECT_EQ(difference(DateUnit::Hour, at(1800, 1, 1), at(1800, 1, 2)), 24);
}

// Week boundaries fall on Sundays, so Saturday to Sunday is 1 week while Sunday to the next
// Saturday is 0. Going from 2/4 back to 1/27 crosses the Sundays 2/4 and 1/28, giving -2. Weekday
// counts whole seven-day periods instead: 6 days give 0 and 7 days give 1.
TEST(DateArithmetic, CalendarWeeksStartOnSunday) {
    // 2001/1/27 is a Saturday, 2001/1/28 the Sunday after it.
    EXPECT_EQ(difference(DateUnit::Week, at(2001, 1, 27), at(2001, 1, 28)), 1);
    EXPECT_EQ(difference(DateUnit::Week, at(2001, 1, 28), at(2001, 2, 3)), 0);
    EXPECT_EQ(difference(DateUnit::Week, at(2001, 1, 28), at(2001, 2, 4)), 1);
    EXPECT_EQ(difference(DateUnit::Week, at(2001, 2, 4), at(2001, 1, 27)), -2);
    // Whole seven-day periods, the platform's "w".
    EXPECT_EQ(difference(DateUnit::Weekday, at(2001, 1, 27), at(2001, 2, 2)), 0);
    EXPECT_EQ(difference(DateUnit::Weekday, at(2001, 1, 27), at(2001, 2, 3)), 1);
}

// Kanji units, the platform's letter codes in either case, and full-width letters all map to
// units. The word must match whole, so 日々 is Invalid.
TEST(DateArithmetic, UnitWordsAndCodes) {
    EXPECT_EQ(dateUnitOf(QStringLiteral("年")), DateUnit::Year);
    EXPECT_EQ(dateUnitOf(QStringLiteral("月")), DateUnit::Month);
    EXPECT_EQ(dateUnitOf(QStringLiteral("日")), DateUnit::Day);
    EXPECT_EQ(dateUnitOf(QStringLiteral("時")), DateUnit::Hour);
    EXPECT_EQ(dateUnitOf(QStringLiteral("分")), DateUnit::Minute);
    EXPECT_EQ(dateUnitOf(QStringLiteral("秒")), DateUnit::Second);
    EXPECT_EQ(dateUnitOf(QStringLiteral("週")), DateUnit::Week);
    EXPECT_EQ(dateUnitOf(QStringLiteral("YYYY")), DateUnit::Year);
    EXPECT_EQ(dateUnitOf(QStringLiteral("ｍ")), DateUnit::Month);
    EXPECT_EQ(dateUnitOf(QStringLiteral("n")), DateUnit::Minute);
    EXPECT_EQ(dateUnitOf(QStringLiteral("ww")), DateUnit::Week);
    EXPECT_EQ(dateUnitOf(QStringLiteral("日々")), DateUnit::Invalid);
}

// dateTimeText, unlike momentText, writes the time even at midnight.
QString composed(double y, double mo, double d, double h = 0, double mi = 0, double s = 0) {
    const auto m = composeMoment(y, mo, d, h, mi, s);
    return m ? japanese.dateTimeText(*m) : QStringLiteral("<none>");
}

// Parts out of range roll into their neighbours: month 13 becomes January of the next year, month
// 0 December of the year before, and day 0 the last day of the previous month. 12:90:75 becomes
// 13:31:15. The year limit applies to the rolled-over date, so 10000/1/0 gives 9999/12/31, while
// 10000/1/1, year 0 and 1e300 give no result.
TEST(DateArithmetic, ComposedPartsRollOver) {
    EXPECT_EQ(composed(2001, 13, 1), QStringLiteral("2002/01/01 0:00:00"));
    EXPECT_EQ(composed(2001, 0, 1), QStringLiteral("2000/12/01 0:00:00"));
    EXPECT_EQ(composed(2001, 3, 0), QStringLiteral("2001/02/28 0:00:00"));
    EXPECT_EQ(composed(2001, 2, 29), QStringLiteral("2001/03/01 0:00:00"));
    EXPECT_EQ(composed(2001, 12, 31, 24, 0, 0), QStringLiteral("2002/01/01 0:00:00"));
    EXPECT_EQ(composed(2001, 1, 1, 0, 0, -1), QStringLiteral("2000/12/31 23:59:59"));
    EXPECT_EQ(composed(2001, 1, 1, 12, 90, 75), QStringLiteral("2001/01/01 13:31:15"));
    EXPECT_EQ(composed(1850, 1, 1), QStringLiteral("1850/01/01 0:00:00"));
    EXPECT_EQ(composed(10000, 1, 1), QStringLiteral("<none>"));
    EXPECT_EQ(composed(10000, 1, 0), QStringLiteral("9999/12/31 0:00:00"));
    EXPECT_EQ(composed(0, 1, 1), QStringLiteral("<none>"));
    EXPECT_EQ(composed(1e300, 1, 1), QStringLiteral("<none>"));
}

}  // namespace
}  // namespace vel
