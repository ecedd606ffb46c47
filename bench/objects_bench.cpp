// Measures the object layer: creating a window with 500 controls from a
// script, and the time from a mouse click to the start of its procedure.
// Prints one line per measurement; run on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdio>

#include "bench_host.h"
#include "core/engine.h"
#include "objects/objects.h"
#include "startup/handler_groups.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietHost host;
    vel::Engine engine;
    engine.setUiHost(&host);
    vel::installHandlerGroups(engine);
    auto layer = vel::createObjectLayer(engine);
    vel::ObjectModel* model = vel::ObjectModel::of(engine);

    QElapsedTimer t;
    t.start();
    engine.run(
        QStringLiteral(
            "ウィンドウを作る\r\niに1から500まで繰り返す\r\nボタン［i］を作る\r\n"
            "繰り返し終わり\r\nウィンドウ2を作る\r\nボタン1を作る\r\n"
            "回は、0\r\n手順は　ウィンドウ2のボタン1をクリック\r\n回は、回＋1\r\n終わり\r\n"),
        vel::Engine::accessNumberOfToday(), QString(), false);
    std::printf("create windows with 501 buttons: %.1f ms\n", t.nsecsElapsed() / 1e6);

    // The click goes to a button of its own window: the 500 stacked buttons of
    // the first window would be repainted with any of them.
    auto* button =
        qobject_cast<QPushButton*>(model->findObject(QStringLiteral("ウィンドウ2のボタン1"), true));
    if (!button) return 1;
    const int clicks = 1000;
    qint64 total = 0;
    for (int i = 0; i < clicks; ++i) {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        t.restart();
        QCoreApplication::sendEvent(button, &release);  // release → click → procedure
        total += t.nsecsElapsed();
    }
    std::printf("click to procedure end, mean of %d: %.3f ms\n", clicks, total / 1e6 / clicks);
    // The procedure counts its runs, so a click that ran nothing shows here.
    std::printf("procedure runs: %s\n", qPrintable(engine.getVariable(QStringLiteral("回"))));
    return 0;
}
