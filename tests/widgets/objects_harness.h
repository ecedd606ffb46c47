// The real run time for the object tests: an engine with every handler group
// and the Qt object layer, and a user interface that records the boxes a
// script shows instead of showing them.
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>

#include "core/engine.h"
#include "objects/objects.h"
#include "recording_ui.h"
#include "startup/handler_groups.h"

namespace vel::testing {

using RecordingHost = RecordingUi;

struct Runtime {
    RecordingHost host;
    Engine engine;
    std::unique_ptr<ObjectLayer> layer;
    ObjectModel* model = nullptr;

    Runtime() {
        engine.setUiHost(&host);
        installHandlerGroups(engine);
        layer = createObjectLayer(engine);
        model = ObjectModel::of(engine);
    }
    // Runs a whole script (its procedures become available to events).
    void run(const QString& script) {
        QString text = script;
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        host.messages.clear();
        host.errors.clear();
        engine.run(text, Engine::accessNumberOfToday(), QString(), false);
    }
    // Runs statements one by one after a run, as the run loop does.
    void exec(const QString& lines) {
        for (const QString& line : lines.split(u'\n'))
            if (!line.trimmed().isEmpty()) engine.runComnd(line.trimmed());
    }
    QString value(const QString& text) { return engine.evaluateValue(text); }
    template <class T = QWidget>
    T* widget(const QString& name) {
        return qobject_cast<T*>(model->findObject(name, true));
    }
    QStringList takeMessages() {
        QStringList m = host.messages;
        host.messages.clear();
        return m;
    }
};

// A procedure that shows its own name.
inline QString procShowingName(const QString& name) {
    return QStringLiteral("手順は　") + name + QStringLiteral("\n「") + name +
           QStringLiteral("」を表示\n終わり\n");
}

// A procedure that shows its own name and the event object's name.
inline QString procShowingNameAndObject(const QString& name) {
    return QStringLiteral("手順は　") + name + QStringLiteral("\n「") + name +
           QStringLiteral("」＆このオブジェクト名を表示\n終わり\n");
}

}  // namespace vel::testing

// Fails with the reports when a script reported errors.
#define VERIFY_NO_ERRORS(rt) \
    QVERIFY2((rt).host.errors.isEmpty(), qPrintable((rt).host.errors.join(QStringLiteral(" | "))))
