// The window layer: windows and controls, drawing, media and dialogs, with
// Qt's GUI libraries under them. It is a plugin (libvelmora_window.so) that
// the run time loads at once on the desktop, and in console mode only when a
// script first uses a word of it, so that console scripts that never open a
// window start without the window system.
#pragma once

#include <QString>
#include <memory>

class QCoreApplication;

namespace vel {

class Engine;
class ObjectLayer;
class UiHost;

class WindowLayer {
  public:
    virtual ~WindowLayer() = default;
    // The application object of the window system, in Qt's translation for
    // the user's language. No other application object may exist.
    virtual QCoreApplication* createApplication(int& argc, char** argv) = 0;
    virtual void installHandlers(Engine& engine) = 0;
    virtual std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine) = 0;
    // The desktop's message and input boxes.
    virtual UiHost& dialogHost() = 0;
    // The script to run, chosen in a file dialog; empty when none was chosen.
    virtual QString chooseScript() = 0;
    // True when the application object must be torn down at the end (a
    // display's clipboard manager takes over the clipboard then).
    virtual bool tearDownAtEnd() = 0;
};

using WindowLayerEntry = WindowLayer* (*)();
inline constexpr const char* kWindowLayerPlugin = "libvelmora_window.so";
inline constexpr const char* kWindowLayerSymbol = "velmora_window_layer";

}  // namespace vel
