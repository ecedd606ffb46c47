// What the window benchmarks share: a user interface that answers every box
// at once and prints error reports, so a failing script shows in the output.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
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

// The mean time of `count` reads of a phrase, in microseconds: the best of
// five rounds after `warmUp` reads, as the machine is shared.
inline double meanReadMicros(vel::Engine& engine, const QString& phrase, int count, int warmUp) {
    for (int i = 0; i < warmUp; ++i) engine.evaluateValue(phrase);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i) engine.evaluateValue(phrase);
        best = std::min(best, t.nsecsElapsed() / 1e3 / count);
    }
    return best;
}
