#include "platform/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/textcodec.h"

namespace vel {

namespace {

// Enough of each end to tell the encoding, small enough that adding a line to
// a file never costs more than a few pages.
constexpr qint64 kSample = 4 * 1024;

FileEncoding encodingOf(QByteArray sample, bool cutAtStart) {
    if (sample.startsWith("\xEF\xBB\xBF")) return FileEncoding::Utf8;
    // A sample taken from the middle may begin or end inside a character.
    if (cutAtStart)
        while (!sample.isEmpty() && (static_cast<unsigned char>(sample[0]) & 0xC0) == 0x80)
            sample.remove(0, 1);
    int cut = 0;
    for (int i = sample.size() - 1; i >= 0 && i >= sample.size() - 4; --i) {
        const unsigned char c = sample[i];
        if ((c & 0xC0) == 0xC0) {
            cut = sample.size() - i;
            break;
        }
        if ((c & 0x80) == 0) break;
    }
    sample.chop(cut);
    bool ascii = true;
    for (char c : sample)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return FileEncoding::Neutral;
    return isValidUtf8(sample) ? FileEncoding::Utf8 : FileEncoding::CodePage;
}

FileEncoding combine(FileEncoding a, FileEncoding b) {
    if (a == FileEncoding::CodePage || b == FileEncoding::CodePage) return FileEncoding::CodePage;
    if (a == FileEncoding::Utf8 || b == FileEncoding::Utf8) return FileEncoding::Utf8;
    return FileEncoding::Neutral;
}

TextFileForm formOf(const QByteArray& head, const QByteArray& tail, bool tailCut) {
    TextFileForm form;
    form.encoding = combine(encodingOf(head, false), encodingOf(tail, tailCut));
    const QByteArray& lines = head.contains('\n') ? head : tail;
    const int lf = lines.indexOf('\n');
    form.lfOnly = lf >= 0 && (lf == 0 || lines[lf - 1] != '\r');
    form.endsWithBreak = tail.isEmpty() || tail.endsWith('\n') || tail.endsWith('\r');
    return form;
}

}  // namespace

TextFileForm formOfBytes(const QByteArray& bytes) {
    return formOf(bytes, bytes, false);
}

TextFileForm sampleTextFile(const QString& path) {
    // Only an ordinary file is read: opening a FIFO would wait for a writer.
    if (!QFileInfo(path).isFile()) return TextFileForm();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return TextFileForm();
    const qint64 size = f.size();
    if (size <= 2 * kSample) return formOfBytes(f.readAll());
    const QByteArray head = f.read(kSample);
    f.seek(size - kSample);
    return formOf(head, f.read(kSample), true);
}

QByteArray withCrLf(const QByteArray& bytes) {
    qsizetype lone = 0;
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1))
        if (i == 0 || bytes[i - 1] != '\r') ++lone;
    if (lone == 0) return bytes;
    QByteArray out(bytes.size() + lone, Qt::Uninitialized);
    char* o = out.data();
    qsizetype from = 0;
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        if (i > 0 && bytes[i - 1] == '\r') continue;
        memcpy(o, bytes.constData() + from, i - from);
        o += i - from;
        *o++ = '\r';
        from = i;
    }
    memcpy(o, bytes.constData() + from, bytes.size() - from);
    return out;
}

QString decodeTextFileBytes(const QByteArray& bytes) {
    return decodeFileTextCrLf(bytes);
}

void adviseLargeBuffer(void* data, qsizetype bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr quintptr kLarge = 2 * 1024 * 1024;
    if (bytes < qsizetype(4 * kLarge)) return;
    const quintptr from = (reinterpret_cast<quintptr>(data) + kLarge - 1) & ~(kLarge - 1);
    const quintptr to = (reinterpret_cast<quintptr>(data) + bytes) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

QByteArray readWholeFile(QFile& file) {
    const qint64 size = file.size();
    if (size <= 0 || file.isSequential()) return file.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    adviseLargeBuffer(bytes.data(), bytes.size());
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    bytes.resize(got);
    // A file that grew while it was read is read to its new end.
    if (got == size) bytes += file.readAll();
    return bytes;
}

bool encodeForFile(const QString& text, FileEncoding encoding, QByteArray* out) {
    if (encoding == FileEncoding::Utf8) {
        *out = text.toUtf8();
        return true;
    }
    // A new file whose text holds a character the code page would give back as
    // another one (〜 as ～) is written as UTF-8, which keeps it; a file already
    // in the code page takes the code page's nearest character. The code page
    // is left at the first character it lacks: the text then goes another way.
    const bool exact = encoding != FileEncoding::Neutral || systemCodePageHoldsExactly(text);
    if (exact && encodeTextExactly(text, systemCodePage(), out)) return true;
    if (encoding == FileEncoding::CodePage) return false;
    *out = text.toUtf8();
    return true;
}

}  // namespace vel
