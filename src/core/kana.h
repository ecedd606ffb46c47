// Width, case and kana conversions of Japanese text, half-width katakana with
// its voiced and semi-voiced marks included.
#pragma once

#include <QString>

namespace vel {

QString halfKatakanaToFull(const QString& s);
QString toFullWidth(const QString& s);
QString toHalfWidth(const QString& s);
QString toHiragana(const QString& s);
QString toKatakana(const QString& s);

}  // namespace vel
