// What every fuzz target shares: one console engine with every handler group,
// run in a private scratch folder with the security setting off (statements
// that change files or the system are refused), silent dialogs that answer
// No, and a time budget after which the running script is stopped.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "core/engine.h"

namespace velfuzz {

// The engine, created on first use.
vel::Engine& engine();
// Text from fuzzer bytes as a script file would be read.
QString scriptText(const uint8_t* data, size_t size);
// Runs `fn` while a watchdog stops the engine once `milliseconds` have passed.
void withBudget(int milliseconds, const std::function<void()>& fn);

}  // namespace velfuzz
