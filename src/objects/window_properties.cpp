// Windows: their own property words (outer and inner size, state, icon,
// title-bar buttons, taskbar presence, shaping) and the statements that act on
// windows (closing, refusing a close, focus, stacking, repainting, dragging),
// and showing a window modelessly, modally or on top.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "graphics/graphics.h"
#include "objects/objects.h"
#include "objects/x11_keys.h"

namespace vel {

namespace {

QString flag(bool b) {
    return QString::fromLatin1(b ? "1" : "0");
}

QRect screenArea(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The frame around the inner area: outer size minus inner size.
QSize frameExtra(QWidget* w) {
    const QRect outer = w->frameGeometry();
    return QSize(outer.width() - w->width(), outer.height() - w->height());
}

// Resizes a window; windows of the fixed kinds stay fixed at the new size.
void resizeWindow(VELWindow* w, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (w->style == 1 || w->style == 4)
        w->setFixedSize(width, height);
    else
        w->resize(width, height);
}

// Changes window flags without losing the window's place and visibility.
void setFlag(VELWindow* w, Qt::WindowType hint, bool on) {
    const bool shown = w->isVisible();
    const QPoint place = w->pos();
    Qt::WindowFlags f = w->windowFlags() | Qt::CustomizeWindowHint;
    f.setFlag(hint, on);
    w->setWindowFlags(f);
    w->move(place);
    if (shown) w->show();
}

QString stateText(QWidget* w) {
    if (w->isMaximized()) return QStringLiteral("最大化");
    if (w->isMinimized()) return QStringLiteral("最小化");
    return QStringLiteral("標準");
}

bool setState(QWidget* w, const QString& word) {
    if (word == QStringLiteral("最大化"))
        w->setWindowState(Qt::WindowMaximized);
    else if (word == QStringLiteral("最小化"))
        w->setWindowState(Qt::WindowMinimized);
    else if (word == QStringLiteral("標準"))
        w->setWindowState(Qt::WindowNoState);
    else
        return false;
    return true;
}

}  // namespace

std::optional<QString> ObjectModel::windowGet(QObject* o, const QString& word) {
    auto* w = qobject_cast<VELWindow*>(o);
    const QRect outer = w->frameGeometry();
    if (word == QStringLiteral("名前")) return w->windowTitle();
    if (word == QStringLiteral("横")) return QString::number(outer.x());
    if (word == QStringLiteral("縦")) return QString::number(outer.y());
    if (word == QStringLiteral("幅")) return QString::number(outer.width());
    if (word == QStringLiteral("高さ")) return QString::number(outer.height());
    if (word == QStringLiteral("中の幅") || word == QStringLiteral("幅２"))
        return QString::number(w->width());
    if (word == QStringLiteral("中の高さ") || word == QStringLiteral("高さ２"))
        return QString::number(w->height() - clientTop(w));
    if (word == QStringLiteral("位置")) return pairText(outer.x(), outer.y());
    if (word == QStringLiteral("大きさ")) return pairText(outer.width(), outer.height());
    if (word == QStringLiteral("中の大きさ"))
        return pairText(w->width(), w->height() - clientTop(w));
    if (word == QStringLiteral("状態")) return stateText(w);
    if (word == QStringLiteral("アイコン")) {
        const QString* f =
            pictureSources.find(QStringLiteral("icon") + QString::number(handleOf(w)));
        return f ? *f : QString();
    }
    if (word == QStringLiteral("再描画")) return flag(persistentOf(w));
    if (word == QStringLiteral("位置固定")) return flag(w->windowFlags() & Qt::FramelessWindowHint);
    if (word == QStringLiteral("描画モード")) return QString::number(w->drawMode);
    if (word == QStringLiteral("描画スタイル")) return QString::number(w->drawStyle);
    if (word == QStringLiteral("座標"))
        return w->scaleIsPoints ? QStringLiteral("印刷用") : QStringLiteral("標準");
    if (word == QStringLiteral("タスクバー表示")) return flag(w->property("velTaskbar").toBool());
    if (word == QStringLiteral("最小化ボタン"))
        return flag(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    if (word == QStringLiteral("最大化ボタン"))
        return flag(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    if (word == QStringLiteral("システムメニュー"))
        return flag(w->windowFlags() & Qt::WindowSystemMenuHint);
    return std::nullopt;
}

bool ObjectModel::windowSet(QObject* o, const QString& word, const QString& raw,
                            const QString& value, double number) {
    auto* w = qobject_cast<VELWindow*>(o);
    const int n = static_cast<int>(std::clamp(roundHalfEven(number), -2147483648.0, 2147483647.0));
    const QRect outer = w->frameGeometry();
    const QRect screen = screenArea(w);
    const bool centre = value == QStringLiteral("中央");
    const QSize extra = frameExtra(w);
    if (word == QStringLiteral("名前")) {
        w->setWindowTitle(value);
    } else if (word == QStringLiteral("横")) {
        w->move(centre ? screen.x() + (screen.width() - outer.width()) / 2 : n, outer.y());
    } else if (word == QStringLiteral("縦")) {
        w->move(outer.x(), centre ? screen.y() + (screen.height() - outer.height()) / 2 : n);
    } else if (word == QStringLiteral("幅")) {
        resizeWindow(w, n - extra.width(), w->height());
    } else if (word == QStringLiteral("高さ")) {
        resizeWindow(w, w->width(), n - extra.height());
    } else if (word == QStringLiteral("中の幅")) {
        resizeWindow(w, n, w->height());
    } else if (word == QStringLiteral("中の高さ")) {
        resizeWindow(w, w->width(), n + clientTop(w));
    } else if (word == QStringLiteral("位置")) {
        int x = 0, y = 0;
        if (centre)
            w->move(screen.x() + (screen.width() - outer.width()) / 2,
                    screen.y() + (screen.height() - outer.height()) / 2);
        else if (readPair(engine, raw, value, &x, &y))
            w->move(x, y);
    } else if (word == QStringLiteral("大きさ")) {
        int a = 0, b = 0;
        if (!setState(w, value) && readPair(engine, raw, value, &a, &b))
            resizeWindow(w, a - extra.width(), b - extra.height());
    } else if (word == QStringLiteral("中の大きさ")) {
        int a = 0, b = 0;
        if (readPair(engine, raw, value, &a, &b)) resizeWindow(w, a, b + clientTop(w));
    } else if (word == QStringLiteral("状態")) {
        setState(w, value);
    } else if (word == QStringLiteral("アイコン")) {
        const QString file = trimBlanks(splitTopLevel(raw).value(0) == raw
                                            ? value
                                            : engine.evaluateValue(splitTopLevel(raw).value(0)));
        pictureSources.set(QStringLiteral("icon") + QString::number(handleOf(w)), file);
        w->setWindowIcon(file.isEmpty() ? QIcon() : QIcon(normalisePath(file)));
    } else if (word == QStringLiteral("再描画")) {
        w->setProperty("velPersistent", n != 0);
        w->update();
    } else if (word == QStringLiteral("オブジェクト再描画")) {
        // Child widgets never paint over each other here; nothing to switch.
    } else if (word == QStringLiteral("描画モード")) {
        w->drawMode = n;
    } else if (word == QStringLiteral("描画スタイル")) {
        w->drawStyle = n;
    } else if (word == QStringLiteral("座標")) {
        if (value == QStringLiteral("標準")) w->scaleIsPoints = false;
        if (value == QStringLiteral("印刷用")) w->scaleIsPoints = true;
    } else if (word == QStringLiteral("変形")) {
        // Shaped by its picture: the drawing decides which pixels stay.
        if (n == 1) {
            ShapeWindowFromPicture(engine, w);
            w->prop.set(QStringLiteral("RgnFlag"), QStringLiteral("True"));
        } else {
            w->clearMask();
            w->prop.remove(QStringLiteral("RgnFlag"));
        }
    } else if (word == QStringLiteral("タスクバー表示")) {
        w->setProperty("velTaskbar", n != 0);
        applyTaskbarPresence(w);
    } else if (word == QStringLiteral("最小化ボタン")) {
        setFlag(w, Qt::WindowMinimizeButtonHint, n != 0);
    } else if (word == QStringLiteral("最大化ボタン")) {
        setFlag(w, Qt::WindowMaximizeButtonHint, n != 0);
    } else if (word == QStringLiteral("システムメニュー")) {
        setFlag(w, Qt::WindowSystemMenuHint, n != 0);
    } else {
        return false;
    }
    return true;
}

// Shows a window, creating it when missing: modelessly, modally (returning
// when it is hidden or gone, while events keep running) or kept on top.
bool ObjectModel::showWindow(const QString& name, bool modal, bool topmost) {
    VELWindow* w = qobject_cast<VELWindow*>(findObject(name, true));
    if (!w) w = createWindow(name, false);
    if (!w) return false;
    if (topmost) w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPointer<VELWindow> guard(w);
    if (!modal) {
        w->style == 5 ? w->showMaximized() : w->show();
        installMessageHooks();
        return true;
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->style == 5 ? w->showMaximized() : w->show();
    installMessageHooks();
    QEventLoop loop;
    connect(w, &VELWindow::hidden, &loop, &QEventLoop::quit);
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (engine.stopRequested) loop.quit();
    });
    poll.start(20);
    if (w->isVisible()) loop.exec();
    if (guard) guard->setWindowModality(Qt::NonModal);
    return true;
}

// ---------------------------------------------------------------- statements

namespace {

ObjectModel* model(Engine& e) {
    return ObjectModel::of(e);
}

// «ウィンドウ１を閉じる», «閉じる»: unloads the object, or the active window.
void closeObject(Engine& e) {
    ObjectModel* m = model(e);
    if (!m) return;
    QObject* o = nullptr;
    if (trimBlanks(e.objectOperand).isEmpty()) {
        o = qobject_cast<VELWindow*>(QApplication::activeWindow());
        if (!o) o = m->currentWin.data();
    } else {
        o = m->findObject(e.objectOperand, false);
    }
    if (!o) return;
    m->deleteObject(o);
    e.processEvents();
}

void refuseClose(Engine& e) {
    if (ObjectModel* m = model(e)) m->closeRefused = true;
}

// «「タイトル」をアクティブ»: only Velmora's own windows can be activated here.
void activate(Engine& e) {
    const QString title = e.evaluateValue(e.objectOperand);
    QWidget* hit = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) hit = w;
    if (!hit)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().startsWith(title)) hit = w;
    if (!hit) {
        e.reportError(104, kStyleInfo, title);
        return;
    }
    hit->raise();
    hit->activateWindow();
}

void focus(Engine& e) {
    ObjectModel* m = model(e);
    if (!m) return;
    QString target = e.targetOperand.isEmpty() ? e.objectOperand : e.targetOperand;
    auto* w = qobject_cast<QWidget*>(m->findObject(target, false));
    if (!w) return;
    if (w->isWindow()) {
        w->activateWindow();
        w->raise();
    } else {
        w->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }
}

void toFront(Engine& e) {
    ObjectModel* m = model(e);
    if (auto* w = m ? qobject_cast<QWidget*>(m->findObject(e.objectOperand, true)) : nullptr)
        w->raise();
}

void toBack(Engine& e) {
    ObjectModel* m = model(e);
    if (auto* w = m ? qobject_cast<QWidget*>(m->findObject(e.objectOperand, true)) : nullptr)
        w->lower();
}

void repaintObject(Engine& e) {
    ObjectModel* m = model(e);
    if (auto* w = m ? qobject_cast<QWidget*>(m->findObject(e.objectOperand, false)) : nullptr)
        w->repaint();
}

// «ウィンドウ１を移動開始»: the user drags the window with the mouse.
void startMove(Engine& e) {
    ObjectModel* m = model(e);
    auto* w = m ? qobject_cast<QWidget*>(m->findObject(e.objectOperand, false)) : nullptr;
    if (!w) return;
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (QWindow* handle = w->window()->windowHandle()) handle->startSystemMove();
}

// «ウィンドウ１を常に手前»; «…を常に手前にしない» gives the place back.
void keepOnTop(Engine& e) {
    ObjectModel* m = model(e);
    if (!m) return;
    const QString target = e.targetOperand;
    bool on = false;
    if (target == QStringLiteral("常"))
        on = true;
    else if (target != QStringLiteral("常に手前"))
        return;
    auto* w = qobject_cast<QWidget*>(m->findObject(e.objectOperand, false));
    if (!w) return;
    QWidget* top = w->window();
    const bool shown = top->isVisible();
    const QRect place = top->geometry();
    top->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    top->setGeometry(place);
    if (shown) top->show();
}

const StatementEntry kStatements[] = {
    {19, closeObject}, {28, refuseClose},    {22, activate},   {200, focus},     {201, toFront},
    {202, toBack},     {203, repaintObject}, {207, startMove}, {209, keepOnTop},
};

}  // namespace

void registerWindowHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

void applyTaskbarPresence(QWidget* window) {
    const QVariant shown = window->property("velTaskbar");
    if (!shown.isValid() || QGuiApplication::platformName() != QStringLiteral("xcb")) return;
    if (!window->testAttribute(Qt::WA_WState_Created)) return;  // applied when it is shown
    setSkipTaskbar(window->winId(), !shown.toBool());
}

}  // namespace vel
