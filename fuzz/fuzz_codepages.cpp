// Decoding arbitrary bytes in every code page scripts and text files use, the
// file reader's detection, and encoding the result back.
#include <iterator>

#include "platform/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kCodePages[] = {
        "CP932",    "SHIFT_JIS", "EUC-JP", "ISO-2022-JP", "UTF-8",      "UTF-16LE",
        "UTF-16BE", "UTF-16",    "UTF-32", "CP1252",      "ISO-8859-1", "GB18030",
        "BIG5",     "EUC-KR",    "CP949",  "UTF-7",       "ASCII",      "NO-SUCH-CODE"};
    if (size < 1 || size > 64 * 1024) return -1;
    const QString page = QString::fromLatin1(kCodePages[data[0] % std::size(kCodePages)]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const QString text = vel::decodeText(bytes, page);
    bool ok = false;
    vel::encodeText(text, page, &ok);
    int badLine = 0;
    vel::decodeFileText(bytes, &badLine);
    vel::isValidUtf8(bytes);
    return 0;
}
