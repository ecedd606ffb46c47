// The keystroke statement "入力": a key text in send-keys notation (named keys
// in braces, "+" Shift, "^" Ctrl, "%" Alt, "~" Enter, parentheses grouping
// keys under one prefix) is typed into Velmora's own windows as key events.
#include "objects/sendkeys.h"

#include <X11/keysym.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include "objects/adding.h"
#include "objects/objects.h"
#include "objects/x11_keys.h"

namespace vel {

namespace {

int namedKey(const QString& upper) {
    static const QHash<QString, int> keys = {
        {QStringLiteral("ENTER"), Qt::Key_Return},
        {QStringLiteral("TAB"), Qt::Key_Tab},
        {QStringLiteral("ESC"), Qt::Key_Escape},
        {QStringLiteral("ESCAPE"), Qt::Key_Escape},
        {QStringLiteral("BS"), Qt::Key_Backspace},
        {QStringLiteral("BKSP"), Qt::Key_Backspace},
        {QStringLiteral("BACKSPACE"), Qt::Key_Backspace},
        {QStringLiteral("DEL"), Qt::Key_Delete},
        {QStringLiteral("DELETE"), Qt::Key_Delete},
        {QStringLiteral("INS"), Qt::Key_Insert},
        {QStringLiteral("INSERT"), Qt::Key_Insert},
        {QStringLiteral("HOME"), Qt::Key_Home},
        {QStringLiteral("END"), Qt::Key_End},
        {QStringLiteral("PGUP"), Qt::Key_PageUp},
        {QStringLiteral("PGDN"), Qt::Key_PageDown},
        {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("DOWN"), Qt::Key_Down},
        {QStringLiteral("LEFT"), Qt::Key_Left},
        {QStringLiteral("RIGHT"), Qt::Key_Right},
        {QStringLiteral("BREAK"), Qt::Key_Pause},
        {QStringLiteral("CAPSLOCK"), Qt::Key_CapsLock},
        {QStringLiteral("NUMLOCK"), Qt::Key_NumLock},
        {QStringLiteral("SCROLLLOCK"), Qt::Key_ScrollLock},
        {QStringLiteral("PRTSC"), Qt::Key_Print},
        {QStringLiteral("HELP"), Qt::Key_Help},
        {QStringLiteral("ADD"), Qt::Key_Plus},
        {QStringLiteral("SUBTRACT"), Qt::Key_Minus},
        {QStringLiteral("MULTIPLY"), Qt::Key_Asterisk},
        {QStringLiteral("DIVIDE"), Qt::Key_Slash},
    };
    if (auto it = keys.constFind(upper); it != keys.constEnd()) return *it;
    if (upper.size() >= 2 && upper[0] == u'F') {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24) return Qt::Key_F1 + n - 1;
    }
    return 0;
}

// The text a key types, for keys that type one.
QString keyText(int key) {
    switch (key) {
        case Qt::Key_Return:
            return QStringLiteral("\r");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Escape:
            return QString(QChar(27));
        case Qt::Key_Plus:
            return QStringLiteral("+");
        case Qt::Key_Minus:
            return QStringLiteral("-");
        case Qt::Key_Asterisk:
            return QStringLiteral("*");
        case Qt::Key_Slash:
            return QStringLiteral("/");
        default:
            return QString();
    }
}

SentKey charKey(QChar c, Qt::KeyboardModifiers mods) {
    SentKey k;
    k.modifiers = mods;
    k.text = QString(c);
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z') {
        k.key = Qt::Key_A + (u - 'a');
    } else if (u >= 'A' && u <= 'Z') {
        k.key = Qt::Key_A + (u - 'A');
        k.modifiers |= Qt::ShiftModifier;
    } else if (u >= 0x20 && u < 0x7F) {
        k.key = u;
    } else {
        k.key = Qt::Key_unknown;
    }
    if ((k.modifiers & Qt::ShiftModifier) && u >= 'a' && u <= 'z') k.text = QString(c.toUpper());
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) k.text.clear();
    return k;
}

}  // namespace

QList<SentKey> parseSendKeys(const QString& text, bool* ok) {
    QList<SentKey> keys;
    *ok = true;
    Qt::KeyboardModifiers pending;
    QList<Qt::KeyboardModifiers> groups;  // modifiers of open parentheses
    auto held = [&] {
        Qt::KeyboardModifiers m = pending;
        for (auto g : groups) m |= g;
        return m;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'+') {
            pending |= Qt::ShiftModifier;
            continue;
        }
        if (c == u'^') {
            pending |= Qt::ControlModifier;
            continue;
        }
        if (c == u'%') {
            pending |= Qt::AltModifier;
            continue;
        }
        if (c == u'(') {
            groups << pending;
            pending = {};
            continue;
        }
        if (c == u')') {
            if (!groups.isEmpty()) groups.removeLast();
            pending = {};
            continue;
        }
        const Qt::KeyboardModifiers mods = held();
        pending = {};
        if (c == u'~') {
            keys << SentKey{Qt::Key_Return, mods, QStringLiteral("\r")};
            continue;
        }
        if (c != u'{') {
            keys << charKey(c, mods);
            continue;
        }
        // {NAME}, {NAME n}, and {}} for a closing brace itself.
        int close = text.indexOf(u'}', i + 2);
        if (close < 0) {
            *ok = false;
            return keys;
        }
        QString inner = text.mid(i + 1, close - i - 1);
        int repeat = 1;
        if (const int blank = inner.lastIndexOf(u' '); blank > 0) {
            bool numeric = false;
            const int n = inner.mid(blank + 1).toInt(&numeric);
            if (numeric) {
                repeat = n;
                inner = inner.left(blank);
            }
        }
        i = close;
        SentKey k;
        if (inner.size() == 1) {
            k = charKey(inner[0], mods);
        } else {
            const int key = namedKey(inner.toUpper());
            if (key == 0) {
                *ok = false;
                return keys;
            }
            k = SentKey{
                key, mods,
                (mods & (Qt::ControlModifier | Qt::AltModifier)) ? QString() : keyText(key)};
        }
        for (int r = 0; r < repeat; ++r) keys << k;
    }
    return keys;
}

namespace {

QWidget* keyTarget(ObjectModel& m) {
    if (QWidget* f = QApplication::focusWidget()) return f;
    if (QWidget* a = QApplication::activeWindow()) return a;
    if (m.currentWin && m.currentWin->isVisible()) return m.currentWin.data();
    return nullptr;
}

// Activates one of Velmora's windows by its title: exact, else by its start.
QWidget* activateByTitle(const QString& title) {
    QWidget* hit = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) hit = w;
    if (!hit)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !title.isEmpty() && w->windowTitle().startsWith(title)) hit = w;
    if (hit) {
        hit->raise();
        hit->activateWindow();
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != hit)
            hit->setFocus(Qt::OtherFocusReason);
    }
    return hit;
}

// The X keysym of a key the send-keys text names; 0 when it has none.
unsigned long keysymOf(const SentKey& k) {
    if (k.key >= Qt::Key_A && k.key <= Qt::Key_Z) return XK_a + (k.key - Qt::Key_A);
    if (k.key >= Qt::Key_F1 && k.key <= Qt::Key_F24) return XK_F1 + (k.key - Qt::Key_F1);
    switch (k.key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return XK_Return;
        case Qt::Key_Tab:
            return XK_Tab;
        case Qt::Key_Backspace:
            return XK_BackSpace;
        case Qt::Key_Escape:
            return XK_Escape;
        case Qt::Key_Delete:
            return XK_Delete;
        case Qt::Key_Insert:
            return XK_Insert;
        case Qt::Key_Home:
            return XK_Home;
        case Qt::Key_End:
            return XK_End;
        case Qt::Key_PageUp:
            return XK_Prior;
        case Qt::Key_PageDown:
            return XK_Next;
        case Qt::Key_Left:
            return XK_Left;
        case Qt::Key_Up:
            return XK_Up;
        case Qt::Key_Right:
            return XK_Right;
        case Qt::Key_Down:
            return XK_Down;
        default:
            break;
    }
    // Printable signs: their keysyms are their Latin-1 codes.
    if (k.key >= 0x20 && k.key < 0x7F) return static_cast<unsigned long>(k.key);
    return 0;
}

// «「abc」をメモ帳に入力» for a window of another program, found by its title,
// or by its task number when `target` is a number («「abc」を（それ）に入力»
// after «「kate」を起動»): on X11 through XTest; elsewhere, or without the
// extension, a clear report.
void sendToOtherProgram(Engine& e, const QString& target, const QString& keysText) {
    bool ok = true;
    const QList<SentKey> keys = parseSendKeys(keysText, &ok);
    if (!ok) {
        e.reportError(102, kStyleInfo, keysText);
        return;
    }
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        e.reportError(QStringLiteral("他のプログラムへキーを送ることはできません。\\n%1"),
                      kStyleInfo, target);
        return;
    }
    QList<X11Key> x11;
    for (const SentKey& k : keys) {
        X11Key x;
        x.keysym = keysymOf(k);
        x.shift = k.modifiers & Qt::ShiftModifier;
        x.control = k.modifiers & Qt::ControlModifier;
        x.alt = k.modifiers & Qt::AltModifier;
        if (x.keysym) x11 << x;
    }
    const X11SendResult sent =
        isNumeric(target) ? sendKeysToWindowOfProcess(static_cast<qint64>(toNumber(target)), x11)
                          : sendKeysToWindowTitled(target, x11);
    switch (sent) {
        case X11SendResult::Sent:
            break;
        case X11SendResult::NoWindow:
            e.reportError(104, kStyleInfo, target);
            break;
        case X11SendResult::NoDisplay:
        case X11SendResult::NoXTest:
            e.reportError(QStringLiteral("他のプログラムへキーを送ることはできません。\\n%1"),
                          kStyleInfo, target);
            break;
    }
    e.processEvents();
}

// «「abc{ENTER}」を入力», «「^c」をメモ帳に入力»
void sendKeys(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    const QString keysText = e.evaluateValue(e.objectOperand);
    QWidget* window = nullptr;
    if (!trimBlanks(e.targetOperand).isEmpty()) {
        const QString target = e.evaluateValue(e.targetOperand);
        e.processEvents();
        window = isNumeric(target) ? nullptr : activateByTitle(target);
        if (!window) {
            // Another program's window: typed through the window system.
            sendToOtherProgram(e, target, keysText);
            return;
        }
    }
    bool ok = true;
    const QList<SentKey> keys = parseSendKeys(keysText, &ok);
    if (!ok) {
        e.reportError(102, kStyleInfo, keysText);
        return;
    }
    for (const SentKey& k : keys) {
        QWidget* to = keyTarget(*m);
        if (window && (!to || to->window() != window)) to = window;
        if (!to) {
            e.reportError(104, kStyleInfo, QStringLiteral("アクティブウィンドウ"));
            return;
        }
        QPointer<QWidget> guard(to);
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QApplication::sendEvent(to, &press);
        if (!guard) continue;
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QApplication::sendEvent(to, &release);
    }
    e.processEvents();
}

const StatementEntry kStatements[] = {{20, sendKeys}};

}  // namespace

void registerSendKeysHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

// ---------------------------------------------------------------- the layer

std::unique_ptr<ObjectLayer> makeObjectLayer(Engine& engine) {
    auto model = std::make_unique<ObjectModel>(engine);
    engine.setObjectLayer(model.get());
    model->resetObjects();
    return model;
}

void installObjectHandlers(Engine& engine) {
    engine.addHandlers(registerObjectHandlers);
    engine.addHandlers(registerPropertyHandlers);
    engine.addHandlers(registerWindowHandlers);
    engine.addHandlers(registerEventHandlers);
    engine.addHandlers(registerSendKeysHandlers);
    engine.addHandlers(registerAddingHandlers);
    engine.addHandlers(registerMenuHandlers);
}

}  // namespace vel
