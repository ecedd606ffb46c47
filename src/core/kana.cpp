/*
 * Converts Japanese text between half-width and full-width forms and between katakana and
 * hiragana, by code-point arithmetic and the table below. Half-width katakana become full-width
 * through kHalfToFull, with a following voiced or semi-voiced mark folded into the kana before it.
 * The reverse direction uses a hash built once from the same table and the voicing rules, so a
 * voiced kana splits back into base plus mark. toFullWidth runs the kana step first, then shifts
 * ASCII and the space.
 */
#include "core/kana.h"

#include <QHash>

namespace vel {

namespace {

// Full-width forms of U+FF61 … U+FF9F, in code order.
constexpr char16_t kHalfToFull[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

// Guards voiced(): within カ…ト it leaves out 0x30C3, and it admits 0x30A6, whose voiced form
// voiced() returns by a case of its own.
bool takesVoicedMark(char16_t k) {
    return (k >= 0x30AB && k <= 0x30C8 && (k != 0x30C3)) || (k >= 0x30CF && k <= 0x30DB) ||
           k == 0x30A6;
}

char16_t voiced(char16_t k) {
    if (k == 0x30A6) return 0x30F4;
    // カ…ト and ハ…ホ: the voiced form follows the plain one.
    if (k >= 0x30AB && k <= 0x30C8) return k == 0x30C4 ? 0x30C5 : static_cast<char16_t>(k + 1);
    // ハ…ホ come in threes (plain, voiced, semi-voiced), so only every third code from 0x30CF
    // qualifies: 0x30D2 gives 0x30D3, while 0x30D3 itself gives 0.
    if (k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0) return static_cast<char16_t>(k + 1);
    return 0;
}

char16_t semiVoiced(char16_t k) {
    if (k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0) return static_cast<char16_t>(k + 2);
    return 0;
}

struct HalfForm {
    char16_t base = 0;
    char16_t mark = 0;
};

// Built on the first call as a function-local static, then shared by every later call.
const QHash<char16_t, HalfForm>& fullToHalfTable() {
    static const QHash<char16_t, HalfForm> table = [] {
        QHash<char16_t, HalfForm> t;
        for (int i = 0; i < static_cast<int>(std::size(kHalfToFull)); ++i) {
            const char16_t half = static_cast<char16_t>(0xFF61 + i);
            const char16_t full = kHalfToFull[i];
            // If a full-width form appears more than once in the table, the first half-width code
            // is kept; voiced and semi-voiced entries are inserted without that check.
            if (!t.contains(full)) t.insert(full, {half, 0});
            if (char16_t v = voiced(full); v && takesVoicedMark(full)) t.insert(v, {half, 0xFF9E});
            if (char16_t p = semiVoiced(full)) t.insert(p, {half, 0xFF9F});
        }
        return t;
    }();
    return table;
}

}  // namespace

QString halfKatakanaToFull(const QString& s) {
    bool any = false;
    for (QChar c : s)
        if (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) {
            any = true;
            break;
        }
    // A string with no half-width katakana is returned as it is, with no new string built.
    if (!any) return s;
    QString r;
    r.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < 0xFF61 || u > 0xFF9F) {
            r += s[i];
            continue;
        }
        char16_t full = kHalfToFull[u - 0xFF61];
        const char16_t next = i + 1 < s.size() ? s[i + 1].unicode() : 0;
        // A mark is consumed only when the kana before it has that form, so half-width カ plus ﾞ
        // becomes one character; otherwise the mark stays and is converted on its own at the next
        // index.
        if (next == 0xFF9E && voiced(full) && takesVoicedMark(full)) {
            full = voiced(full);
            ++i;
        } else if (next == 0xFF9F && semiVoiced(full)) {
            full = semiVoiced(full);
            ++i;
        }
        r += QChar(full);
    }
    return r;
}

QString toFullWidth(const QString& s) {
    QString r = halfKatakanaToFull(s);
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        // Printable ASCII 0x21…0x7E lies 0xFEE0 below its full-width form: 'A' (0x41) becomes
        // 0xFF21, and a backslash (0x5C) becomes 0xFF3C.
        if (u == u' ')
            c = QChar(0x3000);
        else if (u >= 0x21 && u <= 0x7E)
            c = QChar(static_cast<char16_t>(u + 0xFEE0));
    }
    return r;
}

QString toHalfWidth(const QString& s) {
    const auto& table = fullToHalfTable();
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // The ASCII shift is undone first; the ideographic space and the full-width yen sign then
        // map to a space and a backslash.
        if (u >= 0xFF01 && u <= 0xFF5E) {
            r += QChar(static_cast<char16_t>(u - 0xFEE0));
        } else if (u == 0x3000) {
            r += u' ';
        } else if (u == 0xFFE5) {
            r += u'\\';
        } else if (auto it = table.constFind(u); it != table.constEnd()) {
            // A voiced or semi-voiced kana becomes two characters, base then mark, so the result
            // can be longer than s.
            r += QChar(it->base);
            if (it->mark) r += QChar(it->mark);
        } else {
            r += c;
        }
    }
    return r;
}

QString toHiragana(const QString& s) {
    QString r = s;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        // Katakana 0x30A1…0x30F6 and the two iteration marks lie 0x60 above their hiragana: 0x30A2
        // becomes 0x3042; everything else is left as it is.
        if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
            c = QChar(static_cast<char16_t>(u - 0x60));
    }
    return r;
}

QString toKatakana(const QString& s) {
    QString r = s;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E)
            c = QChar(static_cast<char16_t>(u + 0x60));
    }
    return r;
}

}  // namespace vel
