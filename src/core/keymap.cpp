#include "core/keymap.h"

#include "core/kana.h"

namespace vel {

QString foldKey(const QString& key) {
    // Plain ASCII keys (the common case in loops) only need lower-casing.
    const QChar* d = key.constData();
    const int n = key.size();
    bool simple = true;
    bool hasUpper = false;
    for (int i = 0; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (u >= 0x80) {
            simple = false;
            break;
        }
        if (u >= 'A' && u <= 'Z') hasUpper = true;
    }
    if (simple) return hasUpper ? key.toLower() : key;
    // Most Japanese names are kanji and full-width katakana already, which
    // fold to themselves: share the text instead of copying it.
    bool unchanged = true;
    for (int i = 0; i < n && unchanged; ++i) {
        const char16_t u = d[i].unicode();
        unchanged = (u >= 0x30A0 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                    (u < 0x80 && !(u >= 'A' && u <= 'Z'));
    }
    if (unchanged) return key;

    QString r = halfKatakanaToFull(key);
    for (QChar& c : r) {
        char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            u = static_cast<char16_t>(u - 0xFEE0);
        else if (u == 0x3000)
            u = u' ';
        else if (u >= 0x3041 && u <= 0x3096)
            u = static_cast<char16_t>(u + 0x60);  // hiragana to katakana
        else if (u == 0x309D || u == 0x309E)
            u = static_cast<char16_t>(u + 0x60);
        c = QChar(u).toCaseFolded();
    }
    return r;
}

}  // namespace vel
