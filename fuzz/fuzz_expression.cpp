// Expression evaluation: arithmetic, quoted texts with templates, function
// calls and variables, on a few variables the input can name.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    vel::Engine& e = velfuzz::engine();
    const QString text = velfuzz::scriptText(data, size);
    velfuzz::withBudget(500, [&] {
        e.run(QString(), 0, QString(), false);
        e.setVariable(QStringLiteral("Ａ"), QStringLiteral("12"));
        e.setVariable(QStringLiteral("Ｂ"), QStringLiteral("あ,い,う\r\nえ,お,か"));
        e.evaluateValue(text);
        e.evaluateNumber(text);
        e.evaluateArithmetic(text);
        e.splitArguments(text, true);
    });
    return 0;
}
