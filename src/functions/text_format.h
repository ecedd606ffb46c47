// The format notation of "書式", "パーセント" and "通貨形式": number patterns
// (0 # , . % E+ literals, sections for positive;negative;zero), date and time
// patterns (yyyy mm dd hh nn ss, aaa/aaaa Japanese weekdays, eras, AM/PM), text
// patterns (@ & < > !) and the named formats scripts use ("Standard",
// "Long Date" and the like). Conventions are those of a Japanese desktop: yen,
// "," grouping, "." decimal point, weeks starting on Sunday.
#pragma once

#include <QString>
#include <optional>

namespace vel {

// The value text formatted with the format text; a value the format cannot
// apply to (a word under a number pattern) comes back unchanged.
QString formatValue(const QString& value, const QString& format);

// A number in a number pattern (no named formats; sections allowed).
QString formatNumberPattern(double value, const QString& pattern);

// Percent with two decimals and grouping: 0.5 gives 50.00%.
QString formatPercent(double value);

// Yen without decimals and with grouping (1234.5 gives ￥1,235), or the
// currency of the locale VELMORA_LOCALE names.
QString formatCurrency(double value);

// A date and/or time text, read as the date functions read it ("2026/12/13
// 9:05:03", "2026年12月13日", "9:05", "午後3:00"), as a serial: days since
// 1899-12-30, the fraction being the time of day. nullopt when the text is not
// a date.
std::optional<double> parseDateText(const QString& text);

// A serial as the date functions write a moment: "2026/12/13 9:05:03", the
// date alone at midnight, the time alone on day 0.
QString generalDateText(double serial);

}  // namespace vel
