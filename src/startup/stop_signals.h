// Ctrl+C and SIGTERM in console mode. The first signal asks the run to stop at
// its next statement, so the script's end handling still runs and the process
// ends with 128 + the signal number; a second signal ends the process at once.
#pragma once

#include <QObject>

#include "core/engine.h"

class QSocketNotifier;

namespace vel {

class StopSignals : public QObject {
  public:
    // Installs the handlers; there is one watcher per process.
    explicit StopSignals(Engine& engine);
    ~StopSignals() override;
    // Passes a signal that arrived to the engine's stop flag; true when one did.
    bool check();
    // 128 + the signal that stopped the run, or 0 when none arrived.
    int exitStatus() const;
    // While the application object is replaced (the window layer's comes in
    // place of the console's), the event loop does not watch the signals; a
    // signal that arrives meanwhile is seen when it watches again.
    void stopWatching();
    void watch();

  private:
    Engine& engine_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vel
