// The application object and the window layer of one process. A desktop run
// loads the window layer at once; a console run starts with QtCore alone and
// loads it when its script first uses a word of the window layer, or first
// names a window or control, replacing the console's application object by
// the window system's at that moment (between two statements, while no
// event loop runs).
#pragma once

#include <QString>
#include <memory>

#include "core/engine.h"
#include "startup/window_layer.h"

class QCoreApplication;

namespace vel {

class StopSignals;

class WindowSession {
  public:
    WindowSession(int& argc, char** argv) : argc_(argc), argv_(argv) {}
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // The console's application object, without the window system.
    void startWithoutWindows();
    // Loads the window layer and makes the application the window system's;
    // false with the reason when the layer cannot be loaded.
    bool load(QString* problem);
    WindowLayer* layer() const { return layer_; }

    // A console run: the engine gets the window layer's handlers and objects
    // (into `objects`, which outlives the engine's use of it) when its script
    // first needs them. `stops` is told while the application is replaced.
    void offerTo(Engine& engine, std::unique_ptr<ObjectLayer>& objects, StopSignals* stops);

  private:
    bool loadInto(Engine& engine, std::unique_ptr<ObjectLayer>& objects, StopSignals* stops);

    int& argc_;
    char** argv_;
    QCoreApplication* app_ = nullptr;
    WindowLayer* layer_ = nullptr;
    bool failed_ = false;
    std::unique_ptr<ObjectLayer> deferred_;
};

}  // namespace vel
