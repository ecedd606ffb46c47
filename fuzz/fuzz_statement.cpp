// One statement through the dispatcher, after a run has prepared the engine.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    vel::Engine& e = velfuzz::engine();
    const QString text = velfuzz::scriptText(data, size);
    velfuzz::withBudget(500, [&] {
        e.run(QString(), 0, QString(), false);
        e.runComnd(text);
    });
    return 0;
}
