// Console mode for dialogs: a user interface that has no desktop offers this
// interface as well, and every dialog then reads its answer from standard
// input instead of showing itself, so scripts run unattended.
#pragma once

#include <QString>

#include "core/engine.h"

namespace vel {

class DialogConsole {
  public:
    virtual ~DialogConsole() = default;
    // One line of standard input; false at its end.
    virtual bool readAnswer(QString* line) = 0;
    // A prompt or a note on standard error (never an error report).
    virtual void note(const QString& text) = 0;
    // A question's text on standard output.
    virtual void say(const QString& text) = 0;
};

// The console the engine's user interface offers, or null on a desktop.
inline DialogConsole* dialogConsoleOf(Engine& e) {
    return dynamic_cast<DialogConsole*>(&e.ui());
}

}  // namespace vel
