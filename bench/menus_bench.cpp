// Measures menus: a bar of 500 entries built from a script beside a plain Qt
// program building the same QMenuBar, and reads of a check mark by path with
// 50 and with 500 entries. Prints one line per measurement.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cstdio>

#include "bench_host.h"
#include "core/engine.h"
#include "objects/objects.h"
#include "startup/handler_groups.h"

namespace {

// `entries` menu entries: menus of 49 items each (50 entries with the menu).
QString menuScript(int entries) {
    QString s = QStringLiteral("ウィンドウ１を作る\r\n");
    for (int m = 0; m * 50 < entries; ++m) {
        s += QStringLiteral("メニュー「M%1」を作る\r\n").arg(m);
        for (int i = 1; i < 50 && m * 50 + i < entries; ++i)
            s += QStringLiteral("サブメニュー「I%1」を作る\r\n").arg(i);
    }
    return s;
}

// The same bar as a program written directly against Qt would build it,
// with a hash from path to action for its lookups.
double plainBar(int entries) {
    QElapsedTimer t;
    t.start();
    QWidget window;
    auto* bar = new QMenuBar(&window);
    QHash<QString, QAction*> paths;
    for (int m = 0; m * 50 < entries; ++m) {
        const QString title = QStringLiteral("M%1").arg(m);
        QMenu* menu = bar->addMenu(title);
        paths.insert(title, menu->menuAction());
        for (int i = 1; i < 50 && m * 50 + i < entries; ++i) {
            const QString text = QStringLiteral("I%1").arg(i);
            paths.insert(title + u'の' + text, menu->addAction(text));
        }
    }
    return ms(t);
}

struct Velmora {
    QuietHost host;
    vel::Engine engine;
    std::unique_ptr<vel::ObjectLayer> layer;
    Velmora() {
        engine.setUiHost(&host);
        vel::installHandlerGroups(engine);
        layer = vel::createObjectLayer(engine);
    }
    // Runs the script and keeps what it built (the run is continued).
    double build(const QString& script) {
        QElapsedTimer t;
        t.start();
        engine.run(script, vel::Engine::accessNumberOfToday(), QString(), true);
        return ms(t);
    }
    double reads(const QString& phrase) { return meanReadMicros(engine, phrase, 10000, 500); }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int n : {50, 500}) {
        Velmora v;
        const QString script = menuScript(n);
        double built = 1e9, plain = 1e9;
        // The best of three builds, each on a fresh run.
        for (int round = 0; round < 3; ++round) {
            built = std::min(built, v.build(script));
            plain = std::min(plain, plainBar(n));
        }
        std::printf("menus, %d entries built from a script: %.2f ms (plain Qt %.2f ms, %.2fx)\n", n,
                    built, plain, built / plain);
        const QString last =
            QStringLiteral("メニューのM%1のI%2のチェック").arg((n - 1) / 50).arg(49);
        std::printf("  10,000 reads of a check mark by path at %d entries: %.2f us each\n", n,
                    v.reads(last));
    }
    return 0;
}
