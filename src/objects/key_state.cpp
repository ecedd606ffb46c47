#include "objects/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>

#include "functions/text_functions.h"
#include "objects/objects.h"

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
                if (const int vk = keyCodeOf(key->key())) {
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
