// Text encodings: the system code page (Shift_JIS as code page 932 unless
// VELMORA_CODEPAGE names another encoding), UTF-8 detection for files written
// on Linux, and conversions to and from any encoding iconv knows.
#pragma once

#include <QByteArray>
#include <QString>

namespace vel {

// The name of the system code page as iconv knows it.
QString systemCodePage();
// Decodes bytes in the named encoding; invalid sequences become U+FFFD.
QString decodeText(const QByteArray& bytes, const QString& encoding);
// Encodes text; characters the encoding lacks become "?". `ok` tells whether
// every character could be encoded.
QByteArray encodeText(const QString& text, const QString& encoding, bool* ok = nullptr);
// False when the text holds a character the system code page writes as the
// bytes of another one (a one-way mapping such as U+301C → 0x8160 → U+FF5E).
bool systemCodePageHoldsExactly(const QString& text);
// Encodes text that the encoding must hold whole: false, as soon as it meets
// a character the encoding lacks, with `out` unfinished.
bool encodeTextExactly(const QString& text, const QString& encoding, QByteArray* out);
QString fromSystemCodePage(const QByteArray& bytes);
QByteArray toSystemCodePage(const QString& text);
// A file's bytes as text: a UTF-8 byte-order mark, or valid UTF-8 that is not
// plain ASCII, means UTF-8; so does text that is mostly UTF-8 with a few bad
// bytes, which become U+FFFD and whose first bad line (from 1) is stored in
// `badLine` (0 when there is none); anything else is the system code page.
QString decodeFileText(const QByteArray& bytes, int* badLine = nullptr);
// The same with every lone LF made CR LF, as the engine keeps lines.
QString decodeFileTextCrLf(const QByteArray& bytes, int* badLine = nullptr);
bool isValidUtf8(const QByteArray& bytes);

// Reads a whole text file as the engine sees it (CR LF line ends); false when
// the file cannot be read. A file read as UTF-8 in spite of bad bytes gets one
// warning on standard error that names the first bad line.
bool readTextFile(const QString& path, QString* text);

}  // namespace vel
