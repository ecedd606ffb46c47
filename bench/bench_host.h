// What the window benchmarks share: a user interface that answers every box
// at once and prints error reports, so a failing script shows in the output.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/engine.h"

class QuietHost : public vel::UiHost {
  public:
    int messageBox(const QString&, const QString&, int) override { return vel::kOk; }
    int errorBox(const QString& text, const QString&, int) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return vel::kOk;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override {
        return false;
    }
    void processEvents() override { QCoreApplication::processEvents(); }
};

// Milliseconds since the timer started.
inline double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}
