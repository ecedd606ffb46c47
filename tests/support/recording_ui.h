// A user interface for tests: records every message and error report instead
// of showing it, and answers with the buttons and text a test chooses.
#pragma once

#include <QCoreApplication>
#include <QStringList>

#include "core/engine.h"

namespace vel {

class RecordingUi : public UiHost {
  public:
    QStringList messages, errors;
    int answer = kOk;       // the button every message box returns
    int errorAnswer = kOk;  // the button every error report returns
    QString typed;          // the text every input box returns
    bool inputAccepted = false;

    int messageBox(const QString& text, const QString&, int) override {
        messages << text;
        return answer;
    }
    int errorBox(const QString& text, const QString&, int) override {
        errors << text;
        return errorAnswer;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString* a) override {
        *a = typed;
        return inputAccepted;
    }
    // Window events run as in the real hosts.
    void processEvents() override { QCoreApplication::processEvents(); }
};

}  // namespace vel
