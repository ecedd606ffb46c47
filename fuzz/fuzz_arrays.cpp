// Indexed writes and reads of arrays: the input is "index TAB value TAB
// index", the first index written with the value, the second read back.
#include <QStringList>

#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    vel::Engine& e = velfuzz::engine();
    const QStringList parts = velfuzz::scriptText(data, size).split(u'\t');
    const QString write = parts.value(0), value = parts.value(1), read = parts.value(2);
    velfuzz::withBudget(500, [&] {
        e.run(QString(), 0, QString(), false);
        e.setVariable(QStringLiteral("表"), QStringLiteral("1,2,3\r\n4,5,6"));
        e.setVariable(QStringLiteral("表（%1）").arg(write), value);
        e.evaluateValue(QStringLiteral("表（%1）").arg(read));
        e.readElement(e.getVariable(QStringLiteral("表")), read, QStringLiteral("表"));
        vel::Engine::arrayElements(e.getVariable(QStringLiteral("表")), value.size() % 4);
    });
    return 0;
}
