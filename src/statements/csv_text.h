// Lists and CSV text: the language keeps a list as fields joined with "," and
// rows joined with CR LF, with separators inside a field escaped; CSV files
// quote such fields instead.
#pragma once

#include <QString>

namespace vel {

// CSV text of a list: a field that is not a number, or that held escaped
// separators, is enclosed in double quotes with its own quotes doubled.
QString listToCsvText(const QString& list);
// A list of CSV text, each line read by the usual CSV rules: "" inside quotes
// is one quote, separators inside quotes stay in the field (escaped in the
// list), and the enclosing quotes go.
QString csvTextToList(const QString& csv);

}  // namespace vel
