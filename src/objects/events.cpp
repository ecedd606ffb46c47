// Events: the window form turns what happens to itself and its controls into
// event phrases, names the procedure after the object and the phrase, records
// the event state the script may ask for, and runs the procedure.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "objects/objects.h"

namespace vel {

namespace {

// What a control kind reports, beyond the signals connected for it.
struct EventSet {
    // Each flag says whether controlEvent raises the matching phrases for a kind; all default to
    // off, so a kind missing from eventsOf gets events only from the signals connectSignals wires.
    bool mouseClick = false;  // C raised by a mouse release inside the control
    // guardedMove defaults to true: such a move is dropped while another guarded move procedure is
    // still running (see runMouseMove), so fast mouse motion cannot stack nested calls.
    bool dbl = false, down = false, up = false, move = false, guardedMove = true;
    // windowKeys sends the kind's key presses to the window's keyboard procedures instead of the
    // control's own key phrases; focus enables the activate and leave phrases.
    bool keys = false, windowKeys = false, drops = false, focus = false;
};

// Builds the event set for a design-time kind; graphical only changes the Button case, where a
// graphical button's mouse moves run unguarded.
EventSet eventsOf(Kind k, bool graphical) {
    EventSet s;
    switch (k) {
        case Kind::Button:
            s.down = s.up = s.move = s.windowKeys = true;
            s.guardedMove = !graphical;
            break;
        case Kind::Option:
            s.dbl = s.up = true;
            break;
        case Kind::List:
            s.dbl = s.keys = s.down = s.up = s.move = s.drops = true;
            break;
        case Kind::Combo:
            s.dbl = true;
            break;
        case Kind::EditCombo:
            s.dbl = s.keys = true;
            break;
        case Kind::Text:
            // Single-line text is the only kind with focus events; it then falls through to take
            // every flag that multi-line text has.
            s.focus = true;
            [[fallthrough]];
        case Kind::MultiText:
            s.mouseClick = s.dbl = s.keys = s.down = s.up = s.move = s.drops = true;
            break;
        case Kind::Label:
        case Kind::Frame:
            s.mouseClick = s.dbl = s.down = s.up = s.move = true;
            break;
        case Kind::Picture:
            s.mouseClick = s.dbl = s.down = s.up = s.move = s.drops = s.windowKeys = true;
            break;
        case Kind::Image:
        case Kind::Turtle:
            s.mouseClick = s.dbl = s.down = s.up = s.move = s.drops = true;
            break;
        case Kind::VScroll:
        case Kind::HScroll:
            s.windowKeys = true;
            break;
        // Check boxes, combos without editing, timers and other kinds report nothing here; their
        // clicks and changes come only from connected signals.
        default:
            break;
    }
    return s;
}

// List views and trees report clicks, keys, the mouse and drops; toolbars
// the mouse and drops (their buttons report their own clicks).
EventSet runTimeEventsOf(const QObject* o) {
    // Run-time controls start from an empty set, so the early return below leaves them silent.
    EventSet s;
    // Progress bars and status bars raise no events.
    if (o->inherits("QProgressBar") || o->inherits("vel::VELStatusBar")) return s;
    // Run-time controls never guard their mouse moves, unlike most design-time kinds.
    s.down = s.up = s.move = s.drops = true;
    s.guardedMove = false;
    if (o->inherits("vel::VELTabStrip")) {
        s.keys = true;
    } else if (o->inherits("QSlider")) {
        s.mouseClick = s.keys = true;
    } else if (!o->inherits("vel::VELToolbar")) {
        s.mouseClick = s.dbl = s.keys = true;
    }
    return s;
}

// The kind word is the middle of a procedure name; kinds with no word, such as run-time controls,
// give an empty string and are named by RunEventEx instead.
QString kindWordOf(const QObject* o) {
    switch (ObjectModel::kindOf(o)) {
        case Kind::Button:
            return QStringLiteral("ボタン");
        case Kind::Check:
            return QStringLiteral("チェック");
        case Kind::Option:
            return QStringLiteral("オプション");
        case Kind::List:
            return QStringLiteral("リスト");
        case Kind::Combo:
            return QStringLiteral("選択リスト");
        case Kind::EditCombo:
            return QStringLiteral("入力選択リスト");
        case Kind::Text:
            return QStringLiteral("テキスト");
        case Kind::MultiText:
            return QStringLiteral("文章テキスト");
        case Kind::Label:
            return QStringLiteral("ラベル");
        case Kind::Picture:
            return QStringLiteral("ピクチャー");
        case Kind::Image:
        case Kind::Turtle:
            return QStringLiteral("イメージ");
        case Kind::Frame:
            return QStringLiteral("フレーム");
        case Kind::HScroll:
            return QStringLiteral("横スクロールバー");
        case Kind::VScroll:
            return QStringLiteral("縦スクロールバー");
        case Kind::Timer:
            return QStringLiteral("タイマー");
        default:
            return QString();
    }
}

// A single button as the script sees it: right is 2, middle is 4, and left or any other button is
// 1.
QString buttonNumber(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton:
            return QStringLiteral("2");
        case Qt::MiddleButton:
            return QStringLiteral("4");
        default:
            return QStringLiteral("1");
    }
}

// Held buttons are OR-ed into one number, so left and right held together read 3 and no button
// reads 0.
QString buttonsNumber(Qt::MouseButtons b) {
    int n = 0;
    if (b & Qt::LeftButton) n |= 1;
    if (b & Qt::RightButton) n |= 2;
    if (b & Qt::MiddleButton) n |= 4;
    return QString::number(n);
}

// Rounds the coordinate, then clamps it to the signed 16-bit range, so a position of 40000 reads
// 32767 and -50000 reads -32768.
int clamp16(double v) {
    return static_cast<int>(std::clamp(roundHalfEven(v), -32768.0, 32767.0));
}

// Only local-file URLs count; a null or URL-less payload, or one with only remote URLs, gives an
// empty list, which the drop handlers treat as nothing to accept.
QStringList filesOf(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// Meta is not counted, so a key pressed with only Meta held is not also raised as a window key
// event.
bool modifierHeld(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

// ---------------------------------------------------------------- key names

int shiftStateOf(Qt::KeyboardModifiers m) {
    // Shift is 1, Control 2 and Alt 4, so Ctrl+Shift gives 3; KeyName reads these same bits back.
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

int keyCodeOf(int k) {
    // Qt's codes for A–Z and 0–9 equal their uppercase ASCII values, so 'a' and 'A' both give 65.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    // Function keys are numbered on from 112, so F1 gives 112 and F3 gives 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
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
        // Punctuation keys by the characters their key names give back.
        case Qt::Key_Asterisk:
        // Each punctuation pair maps to one code, so KeyName shows the same character for both:
        // Asterisk and Colon both give 186, which KeyName turns into QChar(186 - 144), the '*'
        // character.
        case Qt::Key_Colon:
            return 186;
        case Qt::Key_Plus:
        case Qt::Key_Semicolon:
            return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return 188;
        case Qt::Key_Minus:
        case Qt::Key_Equal:
            return 189;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return 190;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return 191;
        case Qt::Key_At:
        case Qt::Key_QuoteLeft:
            return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return 219;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return 221;
        case Qt::Key_AsciiCircum:
        case Qt::Key_AsciiTilde:
            return 222;
        case Qt::Key_Underscore:
            return 226;
        default:
            // Any other key keeps only the low 16 bits of its Qt code.
            return k & 0xFFFF;
    }
}

// Turns a code from keyCodeOf and a shift state from shiftStateOf into the key name that scripts
// receive and that procedure names are built from.
QString KeyName(int code, int shift) {
    QString name;
    // 47–90 covers the digits and capital letters, which stand for themselves: 65 gives "A".
    if (code >= 47 && code <= 90)
        name = QChar(code);
    else if (code >= 186 && code <= 191)
        name = QChar(code - 144);
    else if (code >= 192 && code <= 223)
        name = QChar(code - 128);
    else if (code == 13)
        name = QStringLiteral("エンター");
    else if (code == 8)
        name = QStringLiteral("BackSpace");
    else if (code == 9)
        name = QStringLiteral("Tab");
    else if (code == 226)
        name = QStringLiteral("_");
    else
        name = QString::number(code);
    // Prefixes are prepended Shift, then Alt, then Control, so Control ends up first: code 65 with
    // shift 3 gives "コントロール＋シフト＋A"; a modifier key on its own skips its own prefix, so Shift alone
    // (16, 1) gives "16".
    if ((shift & 1) && code != 16) name = QStringLiteral("シフト＋") + name;
    if ((shift & 4) && code != 18) name = QStringLiteral("オルト＋") + name;
    if ((shift & 2) && code != 17) name = QStringLiteral("コントロール＋") + name;
    return name;
}

// ---------------------------------------------------------------- the window

VELWindow::VELWindow(ObjectModel& model, int s) : QWidget(nullptr), style(s), model_(model) {
    // Style 0 and any style not listed below keep this full frame with title, system menu,
    // minimise, maximise and close buttons.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    switch (s) {
        case 1:
            // Style 1 drops the maximise button and, with setFixedSize below, cannot be resized.
            flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
            break;
        case 2:
        case 5:
            // Styles 2 and 5 have no frame or title bar.
            flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
            break;
        case 3:
            flags = Qt::Tool;
            break;
        case 4:
            flags = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint;
            break;
        default:
            break;
    }
    setWindowFlags(flags);
    // Script windows are white drawing surfaces.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Any non-zero style is marked in prop; style 0 leaves the entry unset.
    if (s >= 1) prop.set(QStringLiteral("styled"), QStringLiteral("True"));
    setMouseTracking(true);
    setAcceptDrops(true);
    // The fixed size is taken after this resize, so styles 1 and 4 stay at 400 by 300 until code
    // sets another size.
    resize(400, 300);
    if (s == 1 || s == 4) setFixedSize(size());
}

VELWindow::~VELWindow() {
    // Timers live on the main window but belong to the scripts of all windows.
    model_.windows.removeAll(this);
}

// Without a persistent drawing the script repaints the window whenever it is
// shown or resized. The call is queued so that its drawing does not run
// inside the event that asked; drawing itself never asks again.
void VELWindow::askForRepaint() {
    if (ObjectModel::persistentOf(this)) return;
    // The lambda is bound to this window as context, so if the window is deleted before the
    // zero-delay timer fires Qt drops the call instead of running it.
    QTimer::singleShot(0, this, [this] { WindowEvent(QStringLiteral("を再描画")); });
}

void VELWindow::showEvent(QShowEvent*) {
    // The repaint is asked after the taskbar setting, on every show, including the first.
    applyTaskbarPresence(this);
    askForRepaint();
}

// A window the user activates becomes the current window (no event runs).
void VELWindow::changeEvent(QEvent* event) {
    // Only gaining activation changes the current window; losing it leaves currentWin pointing at
    // this window until another one is activated.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) model_.currentWin = this;
    QWidget::changeEvent(event);
}

void VELWindow::resizeEvent(QResizeEvent*) {
    // The repaint is queued but the resize procedure below runs at once, so the script's resize
    // procedure always runs before the repaint it caused.
    if (isVisible()) askForRepaint();
    if (isVisible()) WindowEvent(QStringLiteral("の大きさが変わる"));
}

void VELWindow::hideEvent(QHideEvent*) {
    // Listeners learn of the hide through this signal; nothing else is done on hide.
    emit hidden();
}

void VELWindow::closeEvent(QCloseEvent* ev) {
    Engine& e = model_.engine;
    // The close procedure runs first so that it can set closeRefused; a refusal is honoured only
    // when the user closes the window, not when the program does.
    WindowEvent(QStringLiteral("を閉じる"));
    if (!closeFromProgram && model_.closeRefused) {
        // The flag is cleared so one refusal covers one close attempt; the next user close runs
        // the procedure again.
        model_.closeRefused = false;
        ev->ignore();
        return;
    }
    closeFromProgram = false;
    // Decided before windowClosed so the count still includes this window; closing it while a
    // script runs and at most two windows are loaded ends the run.
    const bool last = e.runState != RunState::Idle && model_.loadedWindowCount() <= 2;
    model_.windowClosed(this);
    ev->accept();
    hide();
    // deleteLater keeps this object alive until control returns to the event loop, so the lines
    // after it still run on a live window.
    deleteLater();
    if (last) e.stopRequested = true;
}

bool VELWindow::WindowEvent(const QString& phrase) {
    Engine& e = model_.engine;
    // Once a stop is requested no window procedure runs, and the caller sees false as if none
    // existed.
    if (e.stopRequested) return false;
    // The window's own tag is tried first, then the shared window type, so a procedure named for
    // this window overrides the generic one; the result tells whether a procedure ran.
    if (e.procedureCall(tag + phrase, this)) return true;
    if (tag != windowType && e.procedureCall(windowType + phrase, this)) return true;
    return false;
}

void VELWindow::RunEvent(const QString& kindWord, int index, const QString& phrase,
                         QObject* control) {
    Engine& e = model_.engine;
    const QString prefix = eventPrefix();
    // Index 0 means the control has no number, so only the shared kind procedure is tried.
    if (index != 0) {
        QString name = model_.registeredName(control);
        // Without a registered name the numbered name is used: kind word ボタン, index 3 and phrase
        // をクリック try prefix + "ボタン3をクリック" first.
        if (name.isEmpty()) name = prefix + kindWord + QString::number(index);
        if (e.procedureCall(name + phrase, control)) return;
    }
    // The kind-wide procedure, for example prefix + "ボタンをクリック", runs only when the named or
    // numbered one did not.
    e.procedureCall(prefix + kindWord + phrase, control);
}

void VELWindow::RunEventEx(const QString& phrase, QObject* control) {
    Engine& e = model_.engine;
    // The object name set as the velObName property wins over the name registered in the model.
    QString name = control->property("velObName").toString();
    if (name.isEmpty()) name = model_.registeredName(control);
    if (e.procedureCall(eventPrefix() + name + phrase, control)) return;
    // Second try: the window type, "の", the control's name and the phrase.
    e.procedureCall(windowType + u'の' + name + phrase, control);
}

// Reads the key name from lastKeyName, so each caller sets it before calling; down runs three
// window procedures, and the global keyboard procedure only if the window's keyboard-plus-key one
// did not run.
void VELWindow::windowKeyEvents(bool down) {
    Engine& e = model_.engine;
    const QString key = model_.lastKeyName;
    if (down) {
        WindowEvent(QStringLiteral("でキーボードを押す"));
        WindowEvent(QStringLiteral("で") + key + QStringLiteral("を押す"));
        if (!WindowEvent(QStringLiteral("でキーボード") + key + QStringLiteral("を押す")))
            e.procedureCall(QStringLiteral("キーボード") + key + QStringLiteral("を押す"));
    } else {
        WindowEvent(QStringLiteral("でキーボードを離す"));
        WindowEvent(QStringLiteral("で") + key + QStringLiteral("を離す"));
        // On release the bare key procedure is tried globally before the keyboard-prefixed one.
        if (!e.procedureCall(key + QStringLiteral("を離す")))
            e.procedureCall(QStringLiteral("キーボード") + key + QStringLiteral("を離す"));
    }
}

void VELWindow::watch(QObject* control) {
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        widget->installEventFilter(this);
        widget->setMouseTracking(true);
        // Keeps mouse events that the control does not take from reaching this window's own mouse
        // handlers, so a click on a control does not also raise window mouse procedures.
        widget->setAttribute(Qt::WA_NoMousePropagation);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            // Scroll areas receive mouse input on their viewport, so the viewport is filtered too
            // and tagged with its control for eventFilter to map it back.
            area->viewport()->installEventFilter(this);
            area->viewport()->setMouseTracking(true);
            area->viewport()->setProperty("velControlOf", QVariant::fromValue(control));
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
            // An editable combo's line edit holds the keyboard focus, so it is filtered and tagged
            // the same way.
            combo->lineEdit()->installEventFilter(this);
            combo->lineEdit()->setProperty("velControlOf", QVariant::fromValue(control));
        }
    }
    connectSignals(control);
}

void VELWindow::connectSignals(QObject* control) {
    const Kind k = ObjectModel::kindOf(control);
    // The kind word and index are looked up on each firing, not when the signal is connected.
    auto run = [this, control](const QString& phrase) {
        RunEvent(kindWordOf(control), ObjectModel::indexOf(control), phrase, control);
    };
    const QString click = QStringLiteral("をクリック");
    if (auto* b = qobject_cast<QPushButton*>(control)) {
        connect(b, &QPushButton::clicked, this, [this, run, click] {
            // A push-button click makes this the current window before its procedure runs.
            model_.currentWin = this;
            run(click);
        });
    } else if (auto* c = qobject_cast<QCheckBox*>(control)) {
        connect(c, &QCheckBox::clicked, this, [run, click] { run(click); });
    } else if (auto* l = qobject_cast<QListWidget*>(control)) {
        // currentRowChanged also fires when code changes the row, so a row set from a script
        // raises the click procedure as well.
        connect(l, &QListWidget::currentRowChanged, this, [run, click] { run(click); });
        // Scrolling the list's own scroll bar raises the move phrase.
        connect(l->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [run] { run(QStringLiteral("を移動")); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::activated, this, [run, click] { run(click); });
        if (k == Kind::EditCombo)
            connect(combo, &QComboBox::editTextChanged, this,
                    [run] { run(QStringLiteral("が変化")); });
    } else if (auto* t = qobject_cast<QLineEdit*>(control)) {
        connect(t, &QLineEdit::textChanged, this, [run] { run(QStringLiteral("が変化")); });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
        connect(p, &QPlainTextEdit::textChanged, this, [run] { run(QStringLiteral("が変化")); });
    } else if (auto* s = qobject_cast<QScrollBar*>(control)) {
        // Without tracking, valueChanged fires only when dragging ends, so the click phrase comes
        // once per drag while sliderMoved reports every step as a move.
        s->setTracking(false);
        connect(s, &QScrollBar::valueChanged, this, [run, click] { run(click); });
        connect(s, &QScrollBar::sliderMoved, this, [run] { run(QStringLiteral("を移動")); });
    } else if (auto* timer = qobject_cast<QTimer*>(control)) {
        connect(timer, &QTimer::timeout, this, [this, timer] { timerTick(timer); });
    } else if (k == Kind::RunTime) {
        // Run-time controls are connected by connectRunTime.
        connectRunTime(control);
    }
}

void VELWindow::raiseEvent(QObject* control, const QString& phrase) {
    // Run-time controls are named by object name through RunEventEx; all others by kind word and
    // index.
    if (ObjectModel::kindOf(control) == Kind::RunTime)
        RunEventEx(phrase, control);
    else
        RunEvent(kindWordOf(control), ObjectModel::indexOf(control), phrase, control);
}

// A timer tick runs its procedure unless one of this window's timer procedures
// is still running; the timer rests while its procedure runs, so slow
// procedures do not pile up ticks.
void VELWindow::timerTick(QTimer* timer) {
    // timerBusy is shared by every timer on this window, so a tick from any timer that arrives
    // during another timer procedure is dropped, not queued.
    if (timerBusy) return;
    // The procedure may delete the timer, so the pointer is checked before restarting it.
    QPointer<QTimer> guard(timer);
    timerBusy = true;
    timer->stop();
    // The name has no window prefix: the timer with index 2 calls "タイマー2が時間になった".
    model_.engine.procedureCall(QStringLiteral("タイマー") +
                                    QString::number(ObjectModel::indexOf(timer)) +
                                    QStringLiteral("が時間になった"),
                                timer);
    // The timer restarts only if it still exists, is enabled, has a positive interval and no stop
    // was requested.
    if (guard && guard->property("velEnabled").toBool() && guard->interval() > 0 &&
        !model_.engine.stopRequested)
        guard->start();
    timerBusy = false;
}

bool VELWindow::runMouseMove(QObject* control, bool guarded) {
    // A guarded move is dropped while another guarded move runs; unguarded moves always run and
    // return true.
    if (guarded && mouseBusy) return false;
    const bool was = mouseBusy;
    // The earlier value is saved and put back afterwards instead of clearing it, so nested calls
    // restore the busy state correctly.
    if (guarded) mouseBusy = true;
    if (control)
        raiseEvent(control, QStringLiteral("でマウスが動く"));
    else
        WindowEvent(QStringLiteral("でマウスが動く"));
    if (guarded) mouseBusy = was;
    return true;
}

bool VELWindow::eventFilter(QObject* watched, QEvent* event) {
    QObject* control = watched;
    if (const QVariant of = watched->property("velControlOf"); of.isValid())
        control = of.value<QObject*>();
    // Events for a control the model no longer holds pass through untouched; the returned value
    // decides whether the widget still sees the event.
    if (!model_.alive(control)) return false;
    return controlEvent(control, event);
}

bool VELWindow::controlEvent(QObject* control, QEvent* event) {
    const Kind k = ObjectModel::kindOf(control);
    const bool graphical = control->property("velGraphical").toBool();
    // Run-time controls take their set from their Qt class; design-time controls from their kind
    // and graphical flag.
    const EventSet ev = k == Kind::RunTime ? runTimeEventsOf(control) : eventsOf(k, graphical);
    auto run = [&](const QString& phrase) { raiseEvent(control, phrase); };
    ObjectModel& m = model_;

    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Recorded even when the kind has no press phrase, because the release uses it to tell
            // a click from a drag that started elsewhere.
            pressedInside_ = true;
            if (!ev.down) return false;
            m.lastMouseButton = buttonNumber(me->button());
            // Graphical buttons leave the stored coordinates as they were on press.
            if (!(k == Kind::Button && graphical)) {
                m.mouseX = clamp16(me->position().x());
                m.mouseY = clamp16(me->position().y());
            }
            run(QStringLiteral("でマウスのボタンを下げる"));
            // False lets the widget handle the press too, so buttons still press and text still
            // takes the cursor.
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            const bool inside = pressedInside_ && qobject_cast<QWidget*>(control)->rect().contains(
                                                      me->position().toPoint());
            const bool afterDouble = control->property("velAfterDouble").toBool();
            // The double-click flag is cleared on every release, so only the release right after a
            // double-click skips the click phrases.
            control->setProperty("velAfterDouble", false);
            pressedInside_ = false;
            if (ev.up) {
                m.lastMouseButton = buttonNumber(me->button());
                m.mouseX = clamp16(me->position().x());
                m.mouseY = clamp16(me->position().y());
                // A right release raises the right-click phrase; an option box raises the click
                // phrase here unless it follows a double-click; other kinds except graphical
                // buttons raise the left-click phrase.
                if (me->button() == Qt::RightButton)
                    run(QStringLiteral("を右クリック"));
                else if (k == Kind::Option && !afterDouble)
                    run(QStringLiteral("をクリック"));
                else if (me->button() == Qt::LeftButton && !(k == Kind::Button && graphical) &&
                         k != Kind::Option)
                    run(QStringLiteral("を左クリック"));
                run(QStringLiteral("でマウスのボタンを上げる"));
            }
            // Click needs the press and release both inside: a left release over a label raises
            // the left-click phrase, button up, then click.
            if (ev.mouseClick && inside && !afterDouble && me->button() == Qt::LeftButton) {
                run(QStringLiteral("をクリック"));
                if (k == Kind::Frame) run(QStringLiteral("を左クリック"));
            }
            return false;
        }
        case QEvent::MouseButtonDblClick:
            if (!ev.dbl) return false;
            // Marks the control so that the release which follows the double-click raises no
            // click.
            control->setProperty("velAfterDouble", true);
            run(QStringLiteral("をダブルクリック"));
            return false;
        case QEvent::MouseMove: {
            if (!ev.move) return false;
            auto* me = static_cast<QMouseEvent*>(event);
            // Checked here as well as in runMouseMove so the stored coordinates stay those of the
            // move that is running.
            if (ev.guardedMove && mouseBusy) return false;
            if (ev.guardedMove || k == Kind::RunTime)
                m.lastMouseButton = buttonsNumber(me->buttons());
            m.mouseX = clamp16(me->position().x());
            m.mouseY = clamp16(me->position().y());
            runMouseMove(control, ev.guardedMove);
            return false;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Kinds with neither flag let keys through silently.
            if (!ev.keys && !ev.windowKeys) return false;
            m.lastKeyName = KeyName(keyCodeOf(ke->key()), shiftStateOf(ke->modifiers()));
            // Window-key kinds raise the window's keyboard procedures instead of the control's
            // own.
            if (ev.windowKeys) {
                windowKeyEvents(true);
                return false;
            }
            run(QStringLiteral("でキーボードを押す"));
            // With Shift, Control or Alt held the key also reaches the window's keyboard
            // procedures.
            if (modifierHeld(ke->modifiers())) windowKeyEvents(true);
            const QString text = ke->text();
            // Typed-text phrases come only for printable text, Enter and Backspace: typing 'a'
            // gives key name "A", then "にAを入力" and "に入力".
            if (!text.isEmpty() && (text[0].isPrint() || text[0] == u'\r' || text[0] == u'\b')) {
                run(QStringLiteral("に") + m.lastKeyName + QStringLiteral("を入力"));
                run(QStringLiteral("に入力"));
            }
            return false;
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Auto-repeat releases are ignored, so holding a key raises one release phrase when it
            // is let go.
            if ((!ev.keys && !ev.windowKeys) || ke->isAutoRepeat()) return false;
            m.lastKeyName = KeyName(keyCodeOf(ke->key()), shiftStateOf(ke->modifiers()));
            if (ev.windowKeys) {
                windowKeyEvents(false);
                return false;
            }
            run(QStringLiteral("でキーボードを離す"));
            if (modifierHeld(ke->modifiers())) windowKeyEvents(false);
            return false;
        }
        case QEvent::FocusIn:
            if (ev.focus) run(QStringLiteral("をアクティブ"));
            return false;
        case QEvent::FocusOut:
            if (ev.focus) run(QStringLiteral("を離れる"));
            return false;
        case QEvent::Resize:
            // Only picture boxes report their own resize, and only while this window is visible.
            if (k == Kind::Picture && isVisible()) run(QStringLiteral("の大きさが変わる"));
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            if (!ev.drops) return false;
            auto* de = static_cast<QDragMoveEvent*>(event);
            if (control->property("velDropMode").toInt() == 1 &&
                !filesOf(de->mimeData()).isEmpty()) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
            } else {
                de->ignore();
            }
            // True keeps the event from the widget, so a text box does not insert dragged text
            // itself; the drag is allowed only in drop mode 1 with local files.
            return true;
        }
        case QEvent::Drop: {
            if (!ev.drops) return false;
            auto* de = static_cast<QDropEvent*>(event);
            const QStringList files = filesOf(de->mimeData());
            if (control->property("velDropMode").toInt() != 1 || files.isEmpty()) return true;
            de->setDropAction(Qt::CopyAction);
            de->accept();
            // Two dropped files "a" and "b" are stored as "a,b" for the dropped-files function.
            m.droppedFiles = files.join(u',');
            run(QStringLiteral("にドラッグ＆ドロップ"));
            // An unaccepted drop is still consumed so the widget does not handle it.
            return true;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------- window input

void VELWindow::mousePressEvent(QMouseEvent* me) {
    model_.lastMouseButton = buttonNumber(me->button());
    model_.mouseX = clamp16(me->position().x());
    // The y position is offset by clientTop(this); the x position is used as given.
    model_.mouseY = clamp16(me->position().y() - clientTop(this));
    pressedInside_ = true;
    WindowEvent(QStringLiteral("でマウスのボタンを下げる"));
}

void VELWindow::mouseReleaseEvent(QMouseEvent* me) {
    // Any procedure below may close and delete this window, so self is checked before each later
    // call.
    QPointer<VELWindow> self(this);
    model_.lastMouseButton = buttonNumber(me->button());
    model_.mouseX = clamp16(me->position().x());
    model_.mouseY = clamp16(me->position().y() - clientTop(this));
    // Same click rule as controls: pressed inside this window and released within its rectangle.
    const bool click = pressedInside_ && rect().contains(me->position().toPoint());
    const bool afterDouble = property("velAfterDouble").toBool();
    setProperty("velAfterDouble", false);
    pressedInside_ = false;
    if (me->button() == Qt::RightButton) WindowEvent(QStringLiteral("を右クリック"));
    if (!self) return;
    WindowEvent(QStringLiteral("でマウスのボタンを上げる"));
    if (!self) return;
    if (click && !afterDouble && me->button() == Qt::LeftButton) {
        WindowEvent(QStringLiteral("をクリック"));
        // The left-click phrase follows the plain click phrase, only if the window survived it.
        if (self) WindowEvent(QStringLiteral("を左クリック"));
    }
}

void VELWindow::mouseDoubleClickEvent(QMouseEvent*) {
    // Suppresses the click on the release that follows the double-click.
    setProperty("velAfterDouble", true);
    WindowEvent(QStringLiteral("をダブルクリック"));
}

void VELWindow::mouseMoveEvent(QMouseEvent* me) {
    model_.mouseX = clamp16(me->position().x());
    model_.mouseY = clamp16(me->position().y() - clientTop(this));
    // Window moves run unguarded, so they may nest inside another move procedure.
    runMouseMove(nullptr, false);
}

void VELWindow::keyPressEvent(QKeyEvent* ke) {
    // Keys a control did not use reach the window too; only keys aimed at the
    // window itself are its own events.
    QWidget* focus = QApplication::focusWidget();
    // A null focus widget, with no widget focused, also counts as aimed at the window.
    if (focus && focus != this) return;
    model_.lastKeyName = KeyName(keyCodeOf(ke->key()), shiftStateOf(ke->modifiers()));
    windowKeyEvents(true);
}

void VELWindow::keyReleaseEvent(QKeyEvent* ke) {
    QWidget* focus = QApplication::focusWidget();
    // As in controlEvent, auto-repeat releases are dropped.
    if ((focus && focus != this) || ke->isAutoRepeat()) return;
    model_.lastKeyName = KeyName(keyCodeOf(ke->key()), shiftStateOf(ke->modifiers()));
    windowKeyEvents(false);
}

void VELWindow::dragEnterEvent(QDragEnterEvent* de) {
    // Drags with no local files are refused, so the cursor shows no drop here.
    if (filesOf(de->mimeData()).isEmpty()) return de->ignore();
    de->setDropAction(Qt::CopyAction);
    de->accept();
}

void VELWindow::dragMoveEvent(QDragMoveEvent* de) {
    if (filesOf(de->mimeData()).isEmpty()) return de->ignore();
    de->setDropAction(Qt::CopyAction);
    de->accept();
}

// Files dropped on the window: one call per file while the script has a
// per-file procedure, else one call with the whole list.
void VELWindow::dropEvent(QDropEvent* de) {
    const QStringList files = filesOf(de->mimeData());
    if (files.isEmpty()) return de->ignore();
    de->setDropAction(Qt::CopyAction);
    de->accept();
    Engine& e = model_.engine;
    QPointer<VELWindow> self(this);
    bool listMode = false;
    for (const QString& file : files) {
        // Each file is handed to the script through lastResult before its call.
        e.lastResult = file;
        // The global procedure is tried before the window's own.
        if (e.procedureCall(QStringLiteral("ドラッグ＆ドロップされた"))) continue;
        if (!self) return;
        if (WindowEvent(QStringLiteral("にドラッグ＆ドロップされた"))) continue;
        // If neither procedure exists for a file, list mode starts: with three files and no
        // per-file procedure, one list call gets all three.
        listMode = true;
        break;
    }
    // Stored in both modes, so the dropped-files function reads the whole list after per-file
    // calls too.
    model_.droppedFiles = files.join(u',');
    if (listMode && self) WindowEvent(QStringLiteral("にドラッグ＆ドロップ"));
}

// ---------------------------------------------------------------- functions

namespace {

// Each reader returns the state last stored by the event code, or an empty string or 0 when the
// engine has no object model.
QString pressedButton(Engine& e, const QString&) {
    ObjectModel* m = ObjectModel::of(e);
    return m ? m->lastMouseButton : QString();
}
QString pressedKey(Engine& e, const QString&) {
    ObjectModel* m = ObjectModel::of(e);
    return m ? m->lastKeyName : QString();
}
QString mouseX(Engine& e, const QString&) {
    ObjectModel* m = ObjectModel::of(e);
    return QString::number(m ? m->mouseX : 0);
}
QString mouseY(Engine& e, const QString&) {
    ObjectModel* m = ObjectModel::of(e);
    return QString::number(m ? m->mouseY : 0);
}
// Screen coordinates come straight from the pointer position, not from stored event state.
QString screenMouseX(Engine&, const QString&) {
    return QString::number(QCursor::pos().x());
}
QString screenMouseY(Engine&, const QString&) {
    return QString::number(QCursor::pos().y());
}
QString activeWindowTitle(Engine&, const QString&) {
    QWidget* w = QApplication::activeWindow();
    // The title is cut to its first 255 characters; no active window gives an empty string.
    return w ? w->windowTitle().left(255) : QString();
}
QString droppedFiles(Engine& e, const QString&) {
    ObjectModel* m = ObjectModel::of(e);
    return m ? m->droppedFiles : QString();
}

// Pairs each function number with its reader; registerEventHandlers hands the whole table to the
// handler tables.
const FunctionEntry kFunctions[] = {
    {224, pressedButton},
    {225, pressedKey},
    {203, mouseX},
    {204, mouseY},
    {222, screenMouseX},
    {223, screenMouseY},
    {229, activeWindowTitle},
    {45, droppedFiles},
};

}  // namespace

void registerEventHandlers(HandlerTables& t) {
    // The table is registered by the handler tables this call is given.
    t.addFunctions(kFunctions);
}

}  // namespace vel
