/*
 * Converts text to and from EUC-JP and ISO-2022-JP by way of code page 932. The encoders get
 * Shift_JIS bytes from encodeText, then map each lead and trail pair to a JIS row and cell with
 * sjisToJis. The decoders map JIS pairs back with jisToSjis and gather the Shift_JIS bytes;
 * flushSjis decodes each gathered run with one decodeText call. When encoding fails,
 * firstUnencodable finds the character to report.
 */
#include "platform/jis_codec.h"

#include "core/textops.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

const QString kCp932 = QStringLiteral("CP932");

// Lead bytes of a Shift_JIS pair; the bytes 0xA1 to 0xDF between the two ranges stand alone as
// half-width katakana.
bool isSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// JIS X 0208 row and cell bytes (0x21-0x7E each) of a Shift_JIS pair; false
// for codes beyond the 94 rows (user-defined and IBM rows).
bool sjisToJis(unsigned char s1, unsigned char s2, unsigned char* j1, unsigned char* j2) {
    // Leads from 0xE0 move down by 0x40 so they follow 0x9F without a gap; each lead then spans
    // two JIS rows.
    int lead = s1 >= 0xE0 ? s1 - 0x40 : s1;
    int a = (lead - 0x81) * 2 + 0x21;
    int b;
    // A trail from 0x9F picks the second row of the lead: 0x88 0x9F gives a = 0x2F + 1 = 0x30 and
    // b = 0x21.
    if (s2 >= 0x9F) {
        ++a;
        b = s2 - 0x7E;
    } else {
        // Trails below 0x9F pick the first row, skipping 0x7F: 0x7E gives 0x5F and 0x80 gives
        // 0x60.
        b = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    }
    // Lead 0xF0 becomes 0xB0 and gives row 0x7F, so it fails here.
    if (a < 0x21 || a > 0x7E || b < 0x21 || b > 0x7E) return false;
    *j1 = static_cast<unsigned char>(a);
    *j2 = static_cast<unsigned char>(b);
    return true;
}

void jisToSjis(unsigned char j1, unsigned char j2, QByteArray* out) {
    // The inverse of sjisToJis: 0x30 0x21 gives s1 = 7 + 0x81 = 0x88 and, for an even row, s2 =
    // 0x21 + 0x7E = 0x9F.
    int s1 = ((j1 - 0x21) >> 1) + 0x81;
    if (s1 > 0x9F) s1 += 0x40;
    int s2;
    if (j1 & 1) {
        s2 = j2 + 0x1F;
        if (s2 >= 0x7F) ++s2;
    } else {
        s2 = j2 + 0x7E;
    }
    out->append(static_cast<char>(s1));
    out->append(static_cast<char>(s2));
}

// The first character (a surrogate pair counts as one) that code page 932
// cannot hold or whose code has no JIS row and cell.
QString firstUnencodable(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, len);
        bool ok = true;
        const QByteArray b = encodeText(c, kCp932, &ok);
        unsigned char j1, j2;
        // A two-byte code must also have a JIS row and cell; a single byte only has to encode.
        if (!ok || (b.size() == 2 && !sjisToJis(b[0], b[1], &j1, &j2))) return c;
        i += len - 1;
    }
    return QString();
}

// Code page 932 bytes of the whole text; false with the culprit in `bad`.
bool toCp932(const QString& text, QByteArray* sjis, QString* bad) {
    bool ok = true;
    *sjis = encodeText(text, kCp932, &ok);
    if (ok) return true;
    *bad = firstUnencodable(text);
    return false;
}

// Half-width katakana runs become their full-width forms, a voiced mark joined
// to the kana before it (ｶﾞ → ガ).
QString fullWidthKatakana(const QString& text) {
    // Each run is normalized as a whole, so a voiced mark meets the kana before it; characters
    // outside the run are copied untouched.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        int j = i;
        while (j < text.size() && text[j].unicode() >= 0xFF61 && text[j].unicode() <= 0xFF9F) ++j;
        if (j == i) {
            out += text[i++];
            continue;
        }
        out += text.mid(i, j - i).normalized(QString::NormalizationForm_KC);
        i = j;
    }
    return out;
}

// Turns the collected Shift_JIS bytes into text and empties them.
void flushSjis(QByteArray* sjis, QString* out) {
    if (sjis->isEmpty()) return;
    *out += decodeText(*sjis, kCp932);
    sjis->clear();
}

}  // namespace

bool encodeEucJp(const QString& text, QByteArray* out, QString* bad) {
    QString t = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    t.remove(u'\r');
    QByteArray sjis;
    if (!toCp932(t, &sjis, bad)) return false;
    out->clear();
    out->reserve(sjis.size() + sjis.size() / 8);
    // Each Shift_JIS pair becomes its JIS row and cell with the high bit set: 0x88 0x9F becomes
    // 0xB0 0xA1.
    for (qsizetype i = 0; i < sjis.size(); ++i) {
        const unsigned char c = sjis[i];
        if (isSjisLead(c) && i + 1 < sjis.size()) {
            unsigned char j1, j2;
            // Code page 932 accepted the text, but this pair has no JIS row, so the report names
            // the first such character.
            if (!sjisToJis(c, sjis[i + 1], &j1, &j2)) {
                *bad = firstUnencodable(t);
                return false;
            }
            out->append(static_cast<char>(j1 | 0x80));
            out->append(static_cast<char>(j2 | 0x80));
            ++i;
        } else if (c >= 0xA1 && c <= 0xDF) {
            out->append('\x8E');
            out->append(static_cast<char>(c));
        } else {
            out->append(static_cast<char>(c));
        }
    }
    return true;
}

bool encodeIso2022Jp(const QString& text, QByteArray* out, QString* bad) {
    const QString t = fullWidthKatakana(text);
    QByteArray sjis;
    if (!toCp932(t, &sjis, bad)) return false;
    out->clear();
    out->reserve(sjis.size() + 16);
    // Starting at 0 makes the first run of either kind write its escape.
    int mode = 0;  // 0 none yet, 1 single-byte, 2 double-byte
    for (qsizetype i = 0; i < sjis.size(); ++i) {
        const unsigned char c = sjis[i];
        if (isSjisLead(c) && i + 1 < sjis.size()) {
            unsigned char j1, j2;
            if (!sjisToJis(c, sjis[i + 1], &j1, &j2)) {
                *bad = firstUnencodable(t);
                return false;
            }
            if (mode != 2) out->append("\x1B$B");
            mode = 2;
            out->append(static_cast<char>(j1));
            out->append(static_cast<char>(j2));
            ++i;
        } else {
            if (mode != 1) out->append("\x1B(B");
            mode = 1;
            out->append(static_cast<char>(c));
        }
    }
    // The text ends in single-byte mode; after a single-byte run it already is.
    if (mode == 2) out->append("\x1B(B");
    return true;
}

// Bytes below 0x80, 0x8E pairs and 0xA1 to 0xFE pairs are gathered as Shift_JIS; a 0x8F triple
// flushes the gathered run and is decoded alone; anything else flushes and adds U+FFFD.
QString decodeEucJp(const QByteArray& bytes) {
    QString out;
    QByteArray sjis;
    sjis.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = bytes[i];
        if (c == 0) break;
        if (c < 0x80) {
            sjis.append(static_cast<char>(c));
        } else if (c == 0x8E && i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) >= 0xA1 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0xDF) {
            sjis.append(bytes[++i]);  // half-width katakana
        } else if (c == 0x8F && i + 2 < n) {
            flushSjis(&sjis, &out);  // JIS X 0212: only iconv knows these
            out += decodeText(bytes.mid(i, 3), QStringLiteral("EUC-JP"));
            i += 2;
        } else if (c >= 0xA1 && c <= 0xFE && i + 1 < n &&
                   static_cast<unsigned char>(bytes[i + 1]) >= 0xA1 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0xFE) {
            jisToSjis(c & 0x7F, bytes[i + 1] & 0x7F, &sjis);
            ++i;
        } else {
            flushSjis(&sjis, &out);
            out += QChar(0xFFFD);
        }
    }
    flushSjis(&sjis, &out);
    return toCrLf(out);
}

QString decodeIso2022Jp(const QByteArray& bytes) {
    QString out;
    QByteArray sjis;
    sjis.reserve(bytes.size());
    enum { Ascii, Double, Kana } mode = Ascii;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = bytes[i];
        if (c == 0) break;
        if (c == 0x1B && i + 2 < n) {
            const char a = bytes[i + 1], b = bytes[i + 2];
            if (a == '$' && b == '(' && i + 3 < n) ++i;  // ESC $ ( D and the like
            mode = a == '$' ? Double : (a == '(' && b == 'I') ? Kana : Ascii;
            i += 2;
        } else if (mode == Double && c >= 0x21 && c <= 0x7E && i + 1 < n &&
                   static_cast<unsigned char>(bytes[i + 1]) >= 0x21 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0x7E) {
            jisToSjis(c, bytes[i + 1], &sjis);
            ++i;
        } else if (mode == Kana && c >= 0x21 && c <= 0x5F) {
            // Kana bytes 0x21 to 0x5F plus 0x80 give the code page 932 katakana 0xA1 to 0xDF: 0x31
            // becomes 0xB1.
            sjis.append(static_cast<char>(c + 0x80));
        } else if (c < 0x80 && (mode == Ascii || c < 0x21)) {
            sjis.append(static_cast<char>(c));
        } else {
            flushSjis(&sjis, &out);
            out += QChar(0xFFFD);
        }
    }
    flushSjis(&sjis, &out);
    return toCrLf(out);
}

}  // namespace vel
