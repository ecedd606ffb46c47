// The CSV helpers: CSV to the array form and back, on any text.
#include "core/vocabulary.h"
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return -1;
    const QString text = velfuzz::scriptText(data, size);
    const QString list = vel::csvToList(text);
    vel::listToCsv(list);
    vel::listToCsv(text);
    return 0;
}
