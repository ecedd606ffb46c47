// Colours as scripts write them: palette numbers, names of the colour table,
// "&h" hexadecimal red-green-blue, "#" decimal numbers and system colours.
#include "core/engine.h"

namespace vel {

namespace {

// Red takes the low byte, green the next and blue the third: rgb(0,0,255) is 16711680.
constexpr qint32 rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// Indexed by palette numbers 0 to 15.
constexpr qint32 kPalette[16] = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};

// Palette numbers 16 to 22 name system colours by their platform index, with
// the highest bit set.
constexpr int kSystemIndex[7] = {15, 8, 1, 24, 2, 3, 13};

}  // namespace

qint32 Engine::parseColour(const QString& text) {
    tableNameStore_.clear();
    QString v = evaluateValue(text);
    if (!isNumeric(v)) {
        // A value that is not a number is looked up in table 206 as written, then without a
        // trailing "色", then without a trailing "いろ"; a hit replaces the value.
        QString hit = vocab_.tableValue(206, v);
        if (hit.isEmpty() && v.endsWith(u'色')) hit = vocab_.tableValue(206, v.chopped(1));
        if (hit.isEmpty() && v.endsWith(QStringLiteral("いろ")))
            hit = vocab_.tableValue(206, v.chopped(2));
        if (!hit.isEmpty()) v = hit;
    }
    if (v.startsWith(QStringLiteral("&h"), Qt::CaseInsensitive)) {
        // Ten characters, "&h" and eight hex digits, are read as one 32-bit value, which keeps the
        // high bit of a system colour as colourText writes it. Otherwise the six digits are read
        // as red, green and blue pairs, and a pair that fails reads 0: "&hFF0000" gives 255.
        if (v.size() == 10) return static_cast<qint32>(v.mid(2).toUInt(nullptr, 16));
        bool okR = false, okG = false, okB = false;
        const int r = v.mid(2, 2).toInt(&okR, 16);
        const int g = v.mid(4, 2).toInt(&okG, 16);
        const int b = v.mid(6, 2).toInt(&okB, 16);
        return rgb(okR ? r : 0, okG ? g : 0, okB ? b : 0);
    }
    if (v.startsWith(u'#')) {
        bool ok = false;
        // The digits pass through asciiHalfWidth first; a text that does not read as a number
        // gives 0.
        const qint64 n = asciiHalfWidth(v.mid(1)).toLongLong(&ok);
        return ok ? static_cast<qint32>(n) : 0;
    }
    const auto num = parseNumber(v);
    const qint32 n = num ? toInt32(*num) : 0;
    // Numbers from 0 to 22 are accepted: 16 gives 0x80000000 | 15. Negative numbers, numbers above
    // 22 and texts that are not numbers give 0.
    if (n >= 0 && n <= 15) return kPalette[n];
    if (n >= 16 && n <= 22) return static_cast<qint32>(0x80000000u | kSystemIndex[n - 16]);
    return 0;
}

QString Engine::colourText(qint32 colour) {
    // A negative colour has its high bit set and is written as eight hex digits. Otherwise the
    // result is "&h" with red, green and blue as two digits each, and the replace restores the
    // "&h" that toUpper turned into "&H": 255 gives "&hFF0000".
    if (colour < 0)
        return QStringLiteral("&h") +
               QStringLiteral("%1").arg(static_cast<quint32>(colour), 8, 16, QChar(u'0')).toUpper();
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return QStringLiteral("&h%1%2%3")
        .arg(r, 2, 16, QChar(u'0'))
        .arg(g, 2, 16, QChar(u'0'))
        .arg(b, 2, 16, QChar(u'0'))
        .toUpper()
        .replace(QStringLiteral("&H"), QStringLiteral("&h"));
}

}  // namespace vel
