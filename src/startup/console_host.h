// Console mode: message boxes write to standard output, questions and input
// boxes read standard input, error reports go to standard error.
#pragma once

#include <QTextStream>

#include "core/engine.h"
#include "dialogs/dialog_console.h"

namespace vel {

class ConsoleHost : public UiHost, public DialogConsole {
  public:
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
};

// The buttons of a message-box style, in order (their button codes).
QList<int> buttonsOfStyle(int style);
// The button code an answer names (a button word or number); 0 when none.
int buttonOfAnswer(const QString& answer, const QList<int>& buttons);

}  // namespace vel
