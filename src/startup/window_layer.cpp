// The entry point of the window layer plugin.
#include "startup/window_layer.h"

#include <QApplication>
#include <QFileDialog>

#include "dialogs/message_boxes.h"
#include "platform/qt_translations.h"
#include "startup/handler_groups.h"

namespace vel {

namespace {

class QtWindowLayer : public WindowLayer {
  public:
    QCoreApplication* createApplication(int& argc, char** argv) override {
        auto* app = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("velmora"));
        installQtTranslations(*app);
        return app;
    }
    void installHandlers(Engine& engine) override { installWindowHandlerGroups(engine); }
    std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine) override {
        return vel::createObjectLayer(engine);
    }
    UiHost& dialogHost() override { return dialogs_; }
    QString chooseScript() override {
        return QFileDialog::getOpenFileName(
            nullptr, QStringLiteral("VELnovaプログラムを指定して実行"), QString(),
            QStringLiteral("Versatile Event Language novaファイル (*.vel)"));
    }

    bool tearDownAtEnd() override {
        // Without a display Qt's font database, on its way out, would first
        // load fontconfig's whole configuration only to free it, a fifth of
        // an empty run's time, and nothing there outlives the process.
        return QGuiApplication::platformName() != QLatin1String("offscreen");
    }

  private:
    QtDialogHost dialogs_;
};

}  // namespace

}  // namespace vel

extern "C" Q_DECL_EXPORT vel::WindowLayer* velmora_window_layer() {
    // Lives to the end of the process: the engine keeps its dialog host.
    static auto* layer = new vel::QtWindowLayer;
    return layer;
}
