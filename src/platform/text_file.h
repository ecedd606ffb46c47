// How an existing text file is written, learnt from a bounded sample of its
// head and tail so that appending never reads a whole large file, and the
// bytes a text becomes in that form.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vel {

enum class FileEncoding {
    Neutral,   // missing, empty or plain ASCII: either form fits
    CodePage,  // bytes that are not UTF-8: the system code page
    Utf8,      // a byte-order mark or valid UTF-8 beyond ASCII
};

struct TextFileForm {
    FileEncoding encoding = FileEncoding::Neutral;
    bool lfOnly = false;        // lines end in LF alone
    bool endsWithBreak = true;  // empty, or the last byte is a line end
};

TextFileForm sampleTextFile(const QString& path);
// The form of a file's whole contents.
TextFileForm formOfBytes(const QByteArray& bytes);

// The bytes with every lone LF turned into CR LF, as the engine keeps lines. The
// byte 0x0A is a line feed in every encoding read here (no trail byte of
// code page 932 or UTF-8 takes that value).
QByteArray withCrLf(const QByteArray& bytes);

// A text file's whole contents as the engine sees it: decoded as its bytes
// say (UTF-8 or the system code page) with CR LF line ends.
QString decodeTextFileBytes(const QByteArray& bytes);

// Tells the system that a large buffer is about to be filled, so that it is
// given in large pages: filling 100 MB in 4 KB pages costs more than decoding
// into it. Does nothing for small buffers or where there is no such advice.
void adviseLargeBuffer(void* data, qsizetype bytes);

// The whole contents of an open file, read into one buffer advised as above.
QByteArray readWholeFile(QFile& file);

// The bytes of a text for a file of that encoding; a neutral file takes the
// system code page unless the text holds a character it lacks or would give
// back as another one (then UTF-8, so nothing is lost). False when a
// code-page file cannot hold the text.
bool encodeForFile(const QString& text, FileEncoding encoding, QByteArray* out);

}  // namespace vel
