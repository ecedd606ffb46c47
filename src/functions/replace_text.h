// Replacing every occurrence of one text in another, in one pass that writes
// the result once: the text functions' hot path for long texts.
#pragma once

#include <QString>

namespace vel {

// `text` with every occurrence of `from` (case-sensitive, left to right, not
// overlapping) replaced by `to`. An empty `from`, or one that does not occur,
// gives `text` itself, shared rather than copied.
QString replacedText(const QString& text, const QString& from, const QString& to);

}  // namespace vel
