// EUC-JP and ISO-2022-JP as the language writes and reads them: every
// double-byte character goes through its code page 932 (Shift_JIS) code and
// the Shift_JIS-to-JIS rule, so the NEC and IBM rows of that code page survive
// a round trip, whatever the system code page is.
#pragma once

#include <QByteArray>
#include <QString>

namespace vel {

// EUC-JP bytes of a text: carriage returns left out (lines end in LF), the
// text cut at its first NUL, half-width katakana as SS2 pairs. False, with the
// first character that has no such code in `bad`, when the text cannot be held.
bool encodeEucJp(const QString& text, QByteArray* out, QString* bad);
// ISO-2022-JP bytes: each single-byte run opened by ESC ( B (at the start too),
// each double-byte run by ESC $ B, a final ESC ( B after a double-byte end;
// half-width katakana become full-width.
bool encodeIso2022Jp(const QString& text, QByteArray* out, QString* bad);

// The whole file's text; bytes that make no character become U+FFFD and the
// read goes on. Only a lone LF becomes CR LF. A NUL byte ends the text.
QString decodeEucJp(const QByteArray& bytes);
QString decodeIso2022Jp(const QByteArray& bytes);

}  // namespace vel
