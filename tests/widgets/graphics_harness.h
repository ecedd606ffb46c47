// A small object layer over real widgets for the graphics tests: a window,
// named picture objects and an image control, so that drawing statements can
// be driven from script text and checked on real pixels.
#pragma once

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "recording_ui.h"

namespace vel::testing {

// Windows and picture objects are plain white widgets, as the object layer
// makes them; "イメージ1" is an image control (a label).
class WidgetObjects : public ObjectLayer {
  public:
    explicit WidgetObjects(QSize windowSize = QSize(200, 200)) {
        window = std::make_unique<QWidget>();
        whiten(window.get());
        window->resize(windowSize);
        names.insert(QStringLiteral("ウィンドウ"), window.get());
    }
    QWidget* addPicture(const QString& name, QRect geometry) {
        auto* w = new QWidget(window.get());
        whiten(w);
        w->setGeometry(geometry);
        names.insert(name, w);
        return w;
    }
    QLabel* addImage(const QString& name) {
        auto* l = new QLabel(window.get());
        names.insert(name, l);
        return l;
    }
    QObject* findObject(const QString& name) override { return names.value(name); }
    QObject* currentWindow() override { return window.get(); }
    QObject* drawingTarget() override { return target ? target.data() : window.get(); }
    void setDrawingTarget(QObject* t) override { target = t; }

    std::unique_ptr<QWidget> window;
    QHash<QString, QPointer<QWidget>> names;
    QPointer<QObject> target;

  private:
    static void whiten(QWidget* w) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::white);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
};

// An engine with the graphics handler groups over a WidgetObjects layer.
struct Rig {
    RecordingUi ui;
    WidgetObjects objects;
    Engine engine;
    explicit Rig(QSize windowSize = QSize(200, 200)) : objects(windowSize) {
        engine.setUiHost(&ui);
        engine.setObjectLayer(&objects);
        engine.addHandlers(registerDrawingHandlers);
        engine.addHandlers(registerComposeHandlers);
        engine.addHandlers(registerPictureHandlers);
        engine.addHandlers(registerTurtleHandlers);
        engine.run(QString(), Engine::accessNumberOfToday(), QString(), false);
    }
    // Runs script lines one after the other, as the run loop does.
    void run(const QString& lines) {
        for (const QString& line : lines.split(u'\n'))
            if (!line.trimmed().isEmpty()) engine.runComnd(line.trimmed());
    }
    QString value(const QString& text) { return engine.evaluateValue(text); }
    // The window as it shows on the screen now.
    QImage shown() { return objects.window->grab().toImage(); }
};

}  // namespace vel::testing
