// A whole script, read as a file would be, run in a console engine within a
// time budget; libFuzzer's -rss_limit_mb and -malloc_limit_mb bound memory.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return -1;
    const QString text = velfuzz::scriptText(data, size);
    velfuzz::withBudget(500, [&] { velfuzz::engine().run(text, 0, QString(), false); });
    return 0;
}
