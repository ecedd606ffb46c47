// Console mode: message boxes write to standard output, questions and input
// boxes read standard input, error reports go to standard error.
#pragma once

#include <QTextStream>

#include "core/engine.h"
#include "dialogs/dialog_console.h"

namespace vel {

class StopSignals;

class ConsoleHost : public UiHost, public DialogConsole {
  public:
    // The run to stop when standard output fails, and the signal watcher to
    // consult whenever events run; either may be left unset.
    void attach(Engine* engine, StopSignals* stops) {
        engine_ = engine;
        signals_ = stops;
    }
    // True once a write to standard output has failed (the run was stopped).
    bool outputFailed() const { return outputFailed_; }
    int messageBox(const QString& text, const QString& title, int style) override;
    int errorBox(const QString& text, const QString& title, int style) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& initial,
                  QString* answer) override;
    void processEvents() override;
    // Dialogs answered on the console.
    bool readAnswer(QString* line) override { return readLine(line); }
    void note(const QString& text) override;
    void say(const QString& text) override;

  private:
    // One line of standard input; false at its end.
    bool readLine(QString* line);
    // Writes a message to standard output; a failure is reported once on
    // standard error and stops the run.
    void writeOutput(const QString& text);

    Engine* engine_ = nullptr;
    StopSignals* signals_ = nullptr;
    bool outputFailed_ = false;
};

// The buttons of a message-box style, in order (their button codes).
QList<int> buttonsOfStyle(int style);
// The button code an answer names (a button word or number); 0 when none.
int buttonOfAnswer(const QString& answer, const QList<int>& buttons);

}  // namespace vel
