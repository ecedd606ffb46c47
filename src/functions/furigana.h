// Readings of Japanese text in hiragana, from the MeCab morphological analyser
// with the IPA dictionary.
#pragma once

#include <QString>

namespace vel {

// The reading of the whole text in hiragana. Words the dictionary has no
// reading for (Latin letters, digits, symbols) keep their written form, and the
// blanks between words are kept. False, with the analyser's own message in
// `problem`, when no analyser can be created, or with the loader's when MeCab
// (opened on the first call) cannot be.
bool furiganaOf(const QString& text, QString* reading, QString* problem);

}  // namespace vel
