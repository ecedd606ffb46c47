#include "fuzz_host.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "dialogs/dialog_console.h"
#include "platform/settings_store.h"
#include "platform/textcodec.h"
#include "startup/handler_groups.h"

namespace velfuzz {

namespace {

// Dialogs that show nothing: every question is answered with its last button
// (No, Cancel), every input box is cancelled, and the dialogs that would wait
// for a user (choices, files, colours, fonts) read the end of an empty console.
class SilentHost : public vel::UiHost, public vel::DialogConsole {
  public:
    bool readAnswer(QString*) override { return false; }
    void note(const QString&) override {}
    void say(const QString&) override {}
    int messageBox(const QString&, const QString&, int style) override {
        switch (style & 7) {
            case 0:
                return vel::kOk;
            case 2:
                return vel::kIgnore;
            case 3:
            case 5:
            case 1:
                return vel::kCancel;
            default:
                return vel::kNo;
        }
    }
    int errorBox(const QString&, const QString&, int) override { return vel::kOk; }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override {
        return false;
    }
    void processEvents() override { QCoreApplication::processEvents(); }
};

struct World {
    QTemporaryDir scratch;
    std::unique_ptr<QApplication> app;
    SilentHost host;
    vel::Engine engine;
    std::unique_ptr<vel::ObjectLayer> objects;

    World() {
        QDir::setCurrent(scratch.path());
        const QString settings = scratch.filePath(QStringLiteral("settings.qrf"));
        qputenv("VELMORA_SETTINGS_FILE", settings.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
        // Scripts from the fuzzer must never touch files or the system.
        vel::QuenSys(settings).setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("False"));
        static int argc = 1;
        static char name[] = "velmora-fuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        vel::installHandlerGroups(engine);
        engine.setUiHost(&host);
        objects = vel::createObjectLayer(engine);
    }
};

}  // namespace

vel::Engine& engine() {
    static World* world = new World;  // lives to the end of the process
    return world->engine;
}

QString scriptText(const uint8_t* data, size_t size) {
    return vel::decodeFileText(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

void withBudget(int milliseconds, const std::function<void()>& fn) {
    vel::Engine& e = engine();
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    // The engine has no per-statement hook to count steps with, so the budget
    // is time: the watchdog raises the stop flag, which loops, waits and
    // procedure calls test between statements.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (!wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return done; }))
            std::atomic_ref<bool>(e.stopRequested).store(true);
    });
    fn();
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    wake.notify_one();
    watchdog.join();
}

}  // namespace velfuzz
