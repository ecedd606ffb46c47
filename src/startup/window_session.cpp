#include "startup/window_session.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/plugin_path.h"
#include "platform/qt_translations.h"
#include "startup/stop_signals.h"

namespace vel {

namespace {

// The objects of a console run before the window layer is loaded. There are
// none yet, not even the main window, so what asks only whether something
// exists is answered without loading; whatever names an object or a window
// loads the layer and asks it.
class DeferredObjects : public ObjectLayer {
  public:
    explicit DeferredObjects(std::function<ObjectLayer*()> load) : load_(std::move(load)) {}

    void resetObjects() override {}
    QString readProperty(const QString& text, bool quiet) override {
        // Without "の" a phrase names a property of the object "ついて"
        // made the default, and none is before the layer is loaded.
        if (!text.contains(u'の')) return kNotFound;
        ObjectLayer* real = load_();
        return real ? real->readProperty(text, quiet) : kNotFound;
    }
    bool isSettableProperty(const QString& name) override {
        if (!name.contains(u'の')) return false;
        ObjectLayer* real = load_();
        return real && real->isSettableProperty(name);
    }
    void writeProperty(const QString& name, const QString& rawValue) override {
        if (ObjectLayer* real = load_()) real->writeProperty(name, rawValue);
    }
    bool objectExists(const QString& name) override {
        ObjectLayer* real = load_();
        return real && real->objectExists(name);
    }
    QObject* findObject(const QString& name) override {
        ObjectLayer* real = load_();
        return real ? real->findObject(name) : nullptr;
    }
    QObject* currentWindow() override {
        ObjectLayer* real = load_();
        return real ? real->currentWindow() : nullptr;
    }
    int savePicture(const QString& name, const QString& path) override {
        ObjectLayer* real = load_();
        return real ? real->savePicture(name, path) : -1;
    }
    QObject* drawingTarget() override {
        ObjectLayer* real = load_();
        return real ? real->drawingTarget() : nullptr;
    }
    void setDrawingTarget(QObject* target) override {
        if (ObjectLayer* real = load_()) real->setDrawingTarget(target);
    }
    bool showWindow(const QString& name, bool modal, bool topmost) override {
        ObjectLayer* real = load_();
        return real && real->showWindow(name, modal, topmost);
    }
    // A browser control's command needs a browser, which only the layer makes.
    bool offerBrowserCommand(const QString&, const QString&) override { return false; }
    void installMessageHooks() override {
        if (ObjectLayer* real = load_()) real->installMessageHooks();
    }

  private:
    std::function<ObjectLayer*()> load_;
};

// The window system warns on every start when the session has no runtime
// folder; a console run that never opens a window does not need one.
void ensureRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/velmora-runtime-" +
                           QByteArray::number(static_cast<qlonglong>(getuid()));
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QFile::setPermissions(QString::fromLocal8Bit(dir),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir);
}

}  // namespace

WindowSession::~WindowSession() {
    // The console's application holds nothing that outlives the process.
    if (layer_ && layer_->tearDownAtEnd()) delete app_;
}

void WindowSession::startWithoutWindows() {
    app_ = new QCoreApplication(argc_, argv_);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    installQtTranslations(*app_);
}

bool WindowSession::load(QString* problem) {
    if (layer_) return true;
    ensureRuntimeFolder();
    const auto entry = reinterpret_cast<WindowLayerEntry>(
        velmoraPluginEntry(kWindowLayerPlugin, kWindowLayerSymbol, problem, true));
    if (!entry) return false;
    layer_ = entry();
    // One application object at a time: the console's goes first. Nothing of
    // the run waits on it here (no event loop runs between two statements);
    // the objects it made stay, and the signal watcher moves over.
    delete app_;
    app_ = layer_->createApplication(argc_, argv_);
    return true;
}

void WindowSession::offerTo(Engine& engine, std::unique_ptr<ObjectLayer>& objects,
                            StopSignals* stops) {
    deferred_ = std::make_unique<DeferredObjects>([this, &engine, &objects, stops]() {
        if (!layer_ && (failed_ || !loadInto(engine, objects, stops)))
            return static_cast<ObjectLayer*>(nullptr);
        return objects.get();
    });
    engine.setObjectLayer(deferred_.get());
    engine.setHandlerProvider([this, &objects, stops](Engine& e) {
        return !layer_ && !failed_ && loadInto(e, objects, stops);
    });
}

bool WindowSession::loadInto(Engine& engine, std::unique_ptr<ObjectLayer>& objects,
                             StopSignals* stops) {
    // Asked once either way: a layer that cannot load is reported once.
    engine.setHandlerProvider({});
    if (stops) stops->stopWatching();
    QString problem;
    const bool loaded = load(&problem);
    if (stops) stops->watch();
    if (!loaded) {
        failed_ = true;
        engine.reportError(QStringLiteral("ウィンドウの部品を読み込めません。\\n%1"), kStyleError,
                           problem);
        // What follows would wait for windows that never come.
        engine.stopRequested = true;
        return false;
    }
    const std::size_t hooks = engine.resetHookCount();
    layer_->installHandlers(engine);
    objects = layer_->createObjectLayer(engine);
    engine.setObjectLayer(objects.get());
    // The run has begun: the layer starts as at the beginning of a run.
    engine.runResetHooks(hooks);
    objects->resetObjects();
    return true;
}

}  // namespace vel
