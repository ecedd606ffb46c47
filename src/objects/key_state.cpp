#include "objects/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>

#include "functions/text_functions.h"

namespace vel {

namespace {

// Follows presses and releases on their way to any widget. Key state is
// application-wide, as the keyboard is, so one filter serves every engine.
class KeyTracker : public QObject {
  public:
    QSet<int> down;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && watched->isWidgetType()) {
                if (const int vk = virtualKeyOf(key->key())) {
                    if (event->type() == QEvent::KeyPress)
                        down.insert(vk);
                    else
                        down.remove(vk);
                }
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            down.clear();  // releases elsewhere are never seen
        }
        return false;
    }
};

KeyTracker* tracker = nullptr;

}  // namespace

int virtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // same codes
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}

bool isKeyDown(int vk) {
    // Mouse buttons and modifiers are asked of the platform directly.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (vk) {
        case 1:
            return buttons & Qt::LeftButton;
        case 2:
            return buttons & Qt::RightButton;
        case 4:
            return buttons & Qt::MiddleButton;
        default:
            break;
    }
    if (tracker && tracker->down.contains(vk)) return true;
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    return (vk == 16 && (mods & Qt::ShiftModifier)) || (vk == 17 && (mods & Qt::ControlModifier)) ||
           (vk == 18 && (mods & Qt::AltModifier));
}

void installKeyStateTracking() {
    if (tracker || !qApp) return;
    tracker = new KeyTracker;
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
    setKeyStateProbe(isKeyDown);
}

}  // namespace vel
