// The object model: the kind table, the registry of named objects, finding an
// object by its name, creating windows and controls, deleting them, and the
// statements that do so ("作", "使う", "消せ", "ついて", "ついて終わり").
#include "objects/objects.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "dialogs/comdlg.h"
#include "graphics/canvas.h"
#include "graphics/graphics.h"
#include "objects/adding.h"
#include "objects/key_state.h"
#include "objects/menus.h"
#include "objects/tray.h"

namespace vel {

namespace {

// Each adopted object carries these dynamic properties, and kindOf, indexOf, arrayOf and handleOf
// read them back. An object without one reads as 0 or an empty text.
const char* const kKind = "velKind";
const char* const kIndex = "velIndex";
const char* const kArray = "velArray";
const char* const kHandle = "velHandle";

// Only printable ASCII from 0x21 to 0x7E moves to its full-width form, by adding 0xFEE0: '2'
// (0x32) becomes '２' (0xFF12). A space and every other character stay as they are.
QString fullWidth(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 0x21 && c.unicode() <= 0x7E) c = QChar(c.unicode() + 0xFEE0);
    return out;
}

// The number after a kind word: evaluated, as a 16-bit integer; 0 when the
// rest is empty or does not evaluate to a number.
int numberOf(Engine& e, const QString& rest) {
    // An empty or blank rest is element 0, so "ボタン" alone names the hidden design element.
    if (trimBlanks(rest).isEmpty()) return 0;
    const auto n = parseNumber(e.evaluateValue(rest));
    if (!n) return 0;
    // The value is rounded half to even before the range test: 2.5 gives 2 and 3.5 gives 4. 40000
    // falls outside the range and gives 0, the same as text that is not a number.
    const double v = roundHalfEven(*n);
    return v < -32768 || v > 32767 ? 0 : static_cast<int>(v);
}

}  // namespace

// Columns: the kind word a script writes, the kind, the control-array name, the kind name that
// objectKindName shows, and the counter slot that kindCount reads for run-time kinds (0 means
// none). "形" is shown and looked up as "シェイプ". The timer and "拡張オブジェクト" have no kind name, so they
// show as an empty text.
const std::vector<KindEntry>& kindTable() {
    // Tested in this order: "リストビュー" must come before "リスト".
    static const std::vector<KindEntry> table = {
        {QStringLiteral("ボタン"), Kind::Button, QStringLiteral("Command1"),
         QStringLiteral("ボタン"), 0},
        {QStringLiteral("テキスト"), Kind::Text, QStringLiteral("Text1"),
         QStringLiteral("テキスト"), 0},
        {QStringLiteral("文章テキスト"), Kind::MultiText, QStringLiteral("Text2"),
         QStringLiteral("文章テキスト"), 0},
        {QStringLiteral("ピクチャー"), Kind::Picture, QStringLiteral("Picture1"),
         QStringLiteral("ピクチャー"), 0},
        {QStringLiteral("イメージ"), Kind::Image, QStringLiteral("Image1"),
         QStringLiteral("イメージ"), 0},
        {QStringLiteral("ラベル"), Kind::Label, QStringLiteral("Label1"), QStringLiteral("ラベル"),
         0},
        {QStringLiteral("選択リスト"), Kind::Combo, QStringLiteral("Combo1"),
         QStringLiteral("選択リスト"), 0},
        {QStringLiteral("入力選択リスト"), Kind::EditCombo, QStringLiteral("Combo2"),
         QStringLiteral("入力選択リスト"), 0},
        {QStringLiteral("縦スクロールバー"), Kind::VScroll, QStringLiteral("VScroll1"),
         QStringLiteral("縦スクロールバー"), 0},
        {QStringLiteral("横スクロールバー"), Kind::HScroll, QStringLiteral("HScroll1"),
         QStringLiteral("横スクロールバー"), 0},
        {QStringLiteral("チェック"), Kind::Check, QStringLiteral("Check1"),
         QStringLiteral("チェック"), 0},
        {QStringLiteral("オプション"), Kind::Option, QStringLiteral("Option1"),
         QStringLiteral("オプション"), 0},
        {QStringLiteral("リストビュー"), Kind::RunTime, QStringLiteral("ExLV"),
         QStringLiteral("リストビュー"), 1},
        {QStringLiteral("リスト"), Kind::List, QStringLiteral("List1"), QStringLiteral("リスト"),
         0},
        {QStringLiteral("フレーム"), Kind::Frame, QStringLiteral("Frame1"),
         QStringLiteral("フレーム"), 0},
        {QStringLiteral("形"), Kind::Shape, QStringLiteral("Shape1"), QStringLiteral("シェイプ"),
         0},
        {QStringLiteral("ライン"), Kind::Line, QStringLiteral("Line1"), QStringLiteral("ライン"),
         0},
        {QStringLiteral("拡張オブジェクト"), Kind::RunTime, QStringLiteral("VELPlugin"), QString(),
         0},
        {QStringLiteral("ツールバー"), Kind::RunTime, QStringLiteral("ExTB"),
         QStringLiteral("ツールバー"), 3},
        {QStringLiteral("プロセスバー"), Kind::RunTime, QStringLiteral("ExPB"),
         QStringLiteral("プロセスバー"), 4},
        {QStringLiteral("ツリービュー"), Kind::RunTime, QStringLiteral("ExTV"),
         QStringLiteral("ツリービュー"), 2},
        {QStringLiteral("ステータスバー"), Kind::RunTime, QStringLiteral("ExSB"),
         QStringLiteral("ステータスバー"), 7},
        {QStringLiteral("タブ"), Kind::RunTime, QStringLiteral("ExTS"), QStringLiteral("タブ"), 6},
        {QStringLiteral("スライダ"), Kind::RunTime, QStringLiteral("ExSD"),
         QStringLiteral("スライダ"), 5},
        {QStringLiteral("拡張テキスト"), Kind::RunTime, QStringLiteral("ExTx"),
         QStringLiteral("拡張テキスト"), 12},
        {QStringLiteral("ブラウザ"), Kind::RunTime, QStringLiteral("Web"),
         QStringLiteral("ブラウザ"), 8},
        {QStringLiteral("表"), Kind::RunTime, QStringLiteral("Grid"), QStringLiteral("表"), 11},
        {QStringLiteral("カメ"), Kind::Turtle, QStringLiteral("MainIcon"),
         QStringLiteral("イメージ"), 0},
        {QStringLiteral("タイマー"), Kind::Timer, QStringLiteral("Timer1"), QString(), 0},
    };
    return table;
}

// Returns the first row whose word is a prefix of the text, so "ボタン１２" matches the button row.
// Returns null when no row matches.
const KindEntry* matchKind(const QString& text) {
    for (const KindEntry& k : kindTable())
        if (text.startsWith(k.word)) return &k;
    return nullptr;
}

// The returned index doubles as the window style that newWindow gets. Index 5, "フルスクリーン", is the
// one createWindow shows maximized. No word here is a prefix of a later one, so the order does not
// decide a match.
int matchWindowKind(const QString& text, QString* word) {
    static const QStringList words = {
        QStringLiteral("ウィンドウ"),           QStringLiteral("固定ウィンドウ"),
        QStringLiteral("縁無しウィンドウ"),     QStringLiteral("ツールウィンドウ"),
        QStringLiteral("固定ツールウィンドウ"), QStringLiteral("フルスクリーン")};
    for (int i = 0; i < words.size(); ++i) {
        if (text.startsWith(words[i])) {
            if (word) *word = words[i];
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- identity

Kind ObjectModel::kindOf(const QObject* o) {
    // Windows are known by their class and carry no kind property. Every other object takes its
    // kind from the stored number.
    if (!o) return Kind::None;
    if (qobject_cast<const VELWindow*>(o)) return Kind::Window;
    return static_cast<Kind>(o->property(kKind).toInt());
}
int ObjectModel::indexOf(const QObject* o) {
    return o ? o->property(kIndex).toInt() : 0;
}
QString ObjectModel::arrayOf(const QObject* o) {
    return o ? o->property(kArray).toString() : QString();
}
qint64 ObjectModel::handleOf(const QObject* o) {
    return o ? o->property(kHandle).toLongLong() : 0;
}

// Walks up the parent chain. A control moved into a picture box still finds its window through the
// box, and a timer finds the main window it is parented to.
VELWindow* ObjectModel::windowOf(QObject* o) const {
    for (QObject* p = o; p; p = p->parent())
        if (auto* w = qobject_cast<VELWindow*>(p)) return w;
    return nullptr;
}

// Only an explicit false makes an object non-persistent. An object without the property counts as
// persistent.
bool ObjectModel::persistentOf(const QObject* o) {
    const QVariant v = o ? o->property("velPersistent") : QVariant();
    return !v.isValid() || v.toBool();
}

QObject* ObjectModel::current() const {
    return alive(engine.currentObject) ? engine.currentObject : nullptr;
}

// ---------------------------------------------------------------- the layer

ObjectModel::ObjectModel(Engine& e)
    : engine(e),
      menus(std::make_unique<MenuSystem>(*this)),
      tray(std::make_unique<TrayIcon>(*this)) {
    // The selection window is made here, before the first reset, so findObject can always return
    // it.
    installKeyStateTracking();
    selectionWindow();
    // Before any window: every control shows Japanese text.
    installJapaneseFonts();
}

ObjectModel::~ObjectModel() {
    // Every window made, closed ones waiting for deletion too: none may
    // outlive the layer it reports to. A window leaves the lists as it goes.
    const auto made = made_;
    // The lists are emptied before any delete, so the loop walks a copy that the deletes cannot
    // change. A null pointer in the copy deletes nothing.
    made_.clear();
    windows.clear();
    for (const auto& w : made) delete w.data();
}

// Null when the engine's object layer is some other type. Every statement handler below returns
// early in that case.
ObjectModel* ObjectModel::of(Engine& e) {
    return dynamic_cast<ObjectModel*>(&e.objects());
}

void ObjectModel::adopt(QObject* o) {
    // Handles only grow: resetObjects leaves nextHandle_ alone, so a handle is never given twice
    // while the model lives.
    o->setProperty(kHandle, ++nextHandle_);
    live_.insert(o);
    connect(o, &QObject::destroyed, this, [this](QObject* gone) {
        live_.remove(gone);
        // Clearing these engine pointers on destruction keeps the current and event objects from
        // pointing at a deleted object.
        if (engine.currentObject == gone) engine.currentObject = nullptr;
        if (engine.eventObject == gone) engine.eventObject = nullptr;
    });
}

QObject* ObjectModel::selectionWindow() {
    // Made once, on first use, as a child of this model. Later calls return the same dialog.
    if (!selectionWindow_) {
        auto* d = new QuComdlg(engine, this);
        d->setObjectName(QStringLiteral("velSelectionWindow"));
        adopt(d);
        selectionWindow_ = d;
    }
    return selectionWindow_.data();
}

VELWindow* ObjectModel::newWindow(int style) {
    auto* w = new VELWindow(*this, style);
    adopt(w);
    windows.append(w);
    // Pointers to windows already deleted are pruned here, so made_ does not keep growing across
    // runs.
    made_.removeAll(nullptr);
    made_.append(w);
    return w;
}

void ObjectModel::resetObjects() {
    // Menus and tray drop their hold on the old windows before those windows are deleted below.
    menus->reset();
    tray->reset();
    // The list is emptied first and a copy is deleted, so a window that leaves the list while it
    // is deleted does not disturb the loop.
    const auto old = windows;
    windows.clear();
    for (const auto& w : old) delete w.data();
    registry_.clear();
    handleNames_.clear();
    pictureSources.clear();
    // The new main window is neither tagged nor registered. findObject reaches it only by the
    // literal "ウィンドウ０" or "ウィンドウ0".
    mainWindow = newWindow(0);
    currentWin = mainWindow;
    drawTarget = mainWindow.data();
    defaultObject = nullptr;
    turtleImage = nullptr;
    currentObjectName.clear();
    windowCount = 1;
    kindCounters.fill(0);
    imageListCount = 0;
    labelEditText.clear();
    labelEditCancel = 0;
    closeRefused = false;
    lastMouseButton.clear();
    lastKeyName.clear();
    droppedFiles.clear();
    mouseX = mouseY = 0;
    windowLoaded(engine, mainWindow.data());
}

void ObjectModel::endCleanup() {
    menus->endRun();
    tray->endRun();
}

int ObjectModel::loadedWindowCount() const {
    // Counts only pointers whose window still exists. A window deleted without windowClosed leaves
    // a null entry, and that entry is skipped.
    int n = 0;
    for (const auto& w : windows)
        if (w) ++n;
    return n;
}

void ObjectModel::windowClosed(VELWindow* w) {
    const QString key = w->tag.isEmpty() ? w->windowType : w->tag;
    // The registry entry goes only if it still points at this window. A later window registered
    // under the same key keeps its entry.
    if (!key.isEmpty()) {
        const QPointer<QObject>* hit = registry_.find(key);
        if (hit && hit->data() == w) registry_.remove(key);
    }
    menus->destroyMenus(w);
    w->prop.clear();
    windows.removeAll(w);
    // Current window and draw target fall back in this order, so the draw target can end up on the
    // main window.
    if (currentWin == w) currentWin = mainWindow;
    if (drawTarget == w) drawTarget = currentWin.data();
}

QString ObjectModel::registryKey(const QString& name, VELWindow* w) const {
    // Once a second window has been made, a control on a tagged window is keyed as "tag の name":
    // with tag "ウィンドウ2" and name "ボタン1", the key is "ウィンドウ2のボタン1". The main window has no tag, so
    // its controls keep bare names. windowCount is only raised in the shown code, so prefixing
    // stays on until the next reset.
    if (windowCount != 1 && w && !w->tag.isEmpty()) return w->tag + u'の' + name;
    return name;
}

void ObjectModel::registerKey(const QString& key, QObject* o) {
    registry_.set(key, o);
}

// ---------------------------------------------------------------- creation

QObject* ObjectModel::createObject(const QString& text, bool show) {
    // Menus are no objects: they go to the current window's bar.
    if (text.startsWith(QStringLiteral("メニュー"))) {
        // "メニュー" is four characters long and "サブメニュー" six, so the rest is the title or entry text.
        // "サブメニュー" does not start with "メニュー", so the two tests cannot catch each other's text.
        menus->createMenu(text.mid(4));
        return nullptr;
    }
    if (text.startsWith(QStringLiteral("サブメニュー"))) {
        menus->addMenuEntry(text.mid(6));
        return nullptr;
    }
    if (matchWindowKind(text, nullptr) >= 0) {
        VELWindow* w = createWindow(text, show);
        if (w) currentWin = w;
        return w;
    }
    // createControl rewrites name to the normalised word and number, for example "ボタン1". The
    // registry key is built from that rewritten name.
    QString name = text;
    QObject* o = createControl(name);
    if (!o) return nullptr;
    VELWindow* w = windowOf(o);
    // A timer lives on the main window, so its key is built from the main window even when another
    // window is current.
    const QString key = registryKey(name, kindOf(o) == Kind::Timer ? mainWindow.data() : w);
    registerKey(key, o);
    // The first key given for a handle stays. A later alias does not replace it.
    if (!handleNames_.contains(handleOf(o))) handleNames_.insert(handleOf(o), key);
    auto* widget = qobject_cast<QWidget*>(o);
    if (show && widget) widget->show();
    const Kind k = kindOf(o);
    // Pictures, check boxes and option buttons fill their background with the current window's
    // background colour.
    if (widget && currentWin && (k == Kind::Picture || k == Kind::Check || k == Kind::Option)) {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::Window, currentWin->palette().color(QPalette::Window));
        widget->setPalette(pal);
        widget->setAutoFillBackground(true);
    }
    auto* container = qobject_cast<QWidget*>(drawTarget.data());
    // When drawing targets a picture box or another container that is not a window, the new
    // control moves into it. It is placed at that container's drawing position, with no client-top
    // offset.
    if (widget && container && !qobject_cast<VELWindow*>(container) && container != widget) {
        widget->setParent(container);
        widget->move(drawingPosition(container));
        if (show) widget->show();
    }
    return o;
}

// Where new controls appear on a window or picture box: its drawing position.
QPoint ObjectModel::drawingPosition(QWidget* w) {
    // The pen position of the widget's canvas. (0,0) when the widget has no canvas yet.
    const graphics::Canvas* canvas = graphics::Canvas::existing(w);
    return canvas ? canvas->pen.toPoint() : QPoint(0, 0);
}

namespace {

// Makes one control with its default size, parented to w. A timer gets the main window as its
// parent. Run-time kinds and any other kind give null.
QObject* makeControl(Kind kind, const QString& array, VELWindow* w, VELWindow* main) {
    switch (kind) {
        case Kind::Button: {
            auto* b = new QPushButton(w);
            b->resize(81, 33);
            // Turning auto-default off keeps the button from becoming the default button that
            // Enter presses when it has focus.
            b->setAutoDefault(false);
            return b;
        }
        case Kind::Text: {
            auto* t = new QLineEdit(w);
            t->resize(81, 24);
            return t;
        }
        case Kind::MultiText: {
            auto* t = new QPlainTextEdit(w);
            t->resize(200, 100);
            // Lines wrap at the widget's width only for the array name "Text3". The table's
            // multi-line text, "Text2", does not wrap.
            t->setLineWrapMode(array == QStringLiteral("Text3") ? QPlainTextEdit::WidgetWidth
                                                                : QPlainTextEdit::NoWrap);
            t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return t;
        }
        case Kind::Picture: {
            auto* p = new VELPicture(w);
            p->resize(100, 100);
            return p;
        }
        case Kind::Image:
        case Kind::Turtle: {
            auto* l = new QLabel(w);
            l->resize(32, 32);
            return l;
        }
        case Kind::Label: {
            auto* l = new QLabel(w);
            l->resize(65, 17);
            return l;
        }
        case Kind::Combo:
        case Kind::EditCombo: {
            auto* c = new QComboBox(w);
            c->setEditable(kind == Kind::EditCombo);
            c->resize(120, 24);
            return c;
        }
        case Kind::VScroll:
        case Kind::HScroll: {
            auto* s = new QScrollBar(kind == Kind::VScroll ? Qt::Vertical : Qt::Horizontal, w);
            s->setRange(0, 100);
            s->setPageStep(10);
            s->setSingleStep(1);
            s->resize(kind == Kind::VScroll ? QSize(17, 100) : QSize(100, 17));
            return s;
        }
        case Kind::Check: {
            auto* c = new QCheckBox(w);
            c->resize(100, 20);
            return c;
        }
        case Kind::Option: {
            auto* r = new QRadioButton(w);
            r->resize(100, 20);
            return r;
        }
        case Kind::List: {
            auto* l = new QListWidget(w);
            l->resize(120, 100);
            return l;
        }
        case Kind::Frame: {
            auto* f = new QGroupBox(w);
            f->resize(160, 100);
            return f;
        }
        case Kind::Shape: {
            auto* s = new VELShape(w);
            s->resize(65, 65);
            return s;
        }
        case Kind::Line: {
            auto* l = new VELLine(w);
            l->resize(100, 1);
            return l;
        }
        case Kind::Timer: {
            auto* t = new QTimer(main);
            t->setProperty("velEnabled", true);
            return t;
        }
        default:
            return nullptr;
    }
}

}  // namespace

// Loads element n of a control array of a window; an element that already
// exists is returned as it is (and *existed set).
QObject* ObjectModel::loadElement(VELWindow* w, const KindEntry& kind, int n, bool* existed) {
    // A reference into the window's array map. It is filled below, so every later call for the
    // same n returns this same object.
    QPointer<QObject>& slot = w->arrays[kind.array][n];
    if (slot) {
        *existed = true;
        return slot.data();
    }
    *existed = false;
    // The timer's parent is the main window, or w while no main window exists.
    QObject* o = makeControl(kind.kind, kind.array, w, mainWindow ? mainWindow.data() : w);
    if (!o) return nullptr;
    o->setProperty(kKind, static_cast<int>(kind.kind));
    o->setProperty(kIndex, n);
    o->setProperty(kArray, kind.array);
    adopt(o);
    slot = o;
    if (auto* widget = qobject_cast<QWidget*>(o)) {
        // Every widget element starts hidden. createObject shows it only when asked to. Element 0
        // stops here without being watched, while a timer element 0 is watched, since a timer is
        // no widget.
        widget->hide();
        widget->setFont(w->font());
        if (n == 0) {
            // Element 0 is the form's invisible design element: it exists but
            // never shows and takes no events.
            return o;
        }
    }
    w->watch(o);
    return o;
}

QObject* ObjectModel::createControl(QString& text) {
    // An unknown kind word and a run-time kind that is not yet built both give error 103 with the
    // text as written.
    const KindEntry* kind = matchKind(text);
    if (!kind) {
        engine.reportError(103, kStyleInfo, text);
        return nullptr;
    }
    if (kind->kind == Kind::RunTime && !isBuiltRunTimeKind(*kind)) {
        // These controls arrive with later work; until then they are unknown kinds.
        engine.reportError(103, kStyleInfo, text);
        return nullptr;
    }
    const QString rest = text.mid(kind->word.size());
    const int n = numberOf(engine, rest);
    // The caller's text becomes the normalised name: "ボタン3" gives n 3 and "ボタン3", and "ボタン" alone
    // gives "ボタン0".
    text = kind->word + QString::number(n);
    // Run-time kinds return here, before a window is chosen, so nothing below applies to them.
    if (kind->kind == Kind::RunTime) return runTimeKind(*kind, n);
    VELWindow* w = kind->kind == Kind::Timer ? mainWindow.data() : currentWin.data();
    if (!w) return nullptr;
    bool existed = false;
    QObject* o = loadElement(w, *kind, n, &existed);
    if (!o) return nullptr;
    // These run on every call, so naming an existing turtle or timer again repoints the turtle
    // image, or re-enables and restarts the timer when it has an interval.
    if (kind->kind == Kind::Turtle) {
        turtleImage = o;
        setTurtleImage(engine, o);
    }
    if (kind->kind == Kind::Timer) {
        o->setProperty("velEnabled", true);
        auto* t = static_cast<QTimer*>(o);
        if (t->interval() > 0 && !t->isActive()) t->start();
    }
    // An element that already exists keeps its place, and it does not become the current object
    // here.
    if (existed) return o;
    if (auto* widget = qobject_cast<QWidget*>(o)) {
        // The control is placed below the menu bar: pen (10,20) with a client top of 25 puts it at
        // (10,45).
        widget->move(drawingPosition(w) + QPoint(0, clientTop(w)));
        if (kind->kind == Kind::Picture) {
            QPalette pal = widget->palette();
            pal.setColor(QPalette::Window, w->palette().color(QPalette::Window));
            widget->setPalette(pal);
        }
    }
    engine.currentObject = o;
    return o;
}

VELWindow* ObjectModel::findWindow(const QString& text) {
    QString word;
    if (matchWindowKind(text, &word) < 0) return nullptr;
    const QString rest = text.mid(word.size());
    QString key = word;
    // The key is the window word plus the rounded number, or plus the raw rest when the rest is
    // not a number. An empty rest leaves the bare word, so an untagged window is found by its word
    // alone.
    if (!trimBlanks(rest).isEmpty()) {
        const auto n = parseNumber(engine.evaluateValue(rest));
        key += n ? formatNumber(roundHalfEven(*n)) : rest;
    }
    const QPointer<QObject>* hit = registry_.find(key);
    auto* w = hit ? qobject_cast<VELWindow*>(hit->data()) : nullptr;
    // Finding a window also makes it the current window and the current object.
    if (w) {
        currentWin = w;
        engine.currentObject = w;
    }
    return w;
}

VELWindow* ObjectModel::createWindow(const QString& text, bool show) {
    // A window already registered under this name is reused, and is only shown again when show is
    // set.
    if (VELWindow* found = findWindow(text)) {
        if (show) found->show();
        return found;
    }
    QString word;
    const int style = matchWindowKind(text, &word);
    if (style < 0) return nullptr;
    VELWindow* w = newWindow(style);
    // Raising the count past 1 turns on tag-prefixed keys in registryKey.
    ++windowCount;
    const QString rest = text.mid(word.size());
    if (!trimBlanks(rest).isEmpty()) {
        const auto n = parseNumber(engine.evaluateValue(rest));
        w->tag = word + (n ? formatNumber(roundHalfEven(*n)) : rest);
    }
    w->windowType = word;
    w->setWindowTitle(w->tag.isEmpty() ? word : w->tag);
    registerKey(w->tag.isEmpty() ? word : w->tag, w);
    if (show) {
        // Style 5 is "フルスクリーン" in matchWindowKind's list.
        if (style == 5)
            w->showMaximized();
        else
            w->show();
    }
    // Pending events run before the new window becomes current and its load procedure runs.
    letEventsRun();
    currentWin = w;
    drawTarget = w;
    engine.currentObject = w;
    windowLoaded(engine, w);
    return w;
}

// ---------------------------------------------------------------- lookup

QObject* ObjectModel::findObject(const QString& rawName, bool quiet) {
    QString name = trimBlanks(rawName);
    QObject* found = nullptr;
    // An empty name means the object of «…について». "そ…" means the current object and "こ…" the event
    // object. Each of these takes its shown kind name as the name.
    if (name.isEmpty()) {
        found = alive(defaultObject) ? defaultObject.data() : nullptr;
    } else if (name.startsWith(u'そ')) {
        found = current();
        name = objectKindName(found);
    } else if (name.startsWith(u'こ')) {
        found = alive(engine.eventObject) ? engine.eventObject : nullptr;
        name = objectKindName(found);
    } else {
        if (const QPointer<QObject>* hit = registry_.find(name)) found = hit->data();
        // A bare name that is not registered is tried again under the current window's tag, as
        // registryKey would have built it.
        if (!found && windowCount != 1 && currentWin && !currentWin->tag.isEmpty()) {
            if (const QPointer<QObject>* hit = registry_.find(currentWin->tag + u'の' + name))
                found = hit->data();
        }
    }

    QString normalised;
    int number = 0;
    bool lookupOnly = false;
    if (!found && !name.isEmpty()) {
        if (name == QStringLiteral("アクティブ")) {
            // Takes the focused widget, or its nearest ancestor that is not a window.
            for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget()) {
                if (alive(f) && kindOf(f) != Kind::Window) {
                    found = f;
                    break;
                }
            }
            if (found) name = objectKindName(found);
        } else if (name == QStringLiteral("アクティブウィンドウ")) {
            found = qobject_cast<VELWindow*>(QApplication::activeWindow());
            if (found) name = objectKindName(found);
        } else if (name == QStringLiteral("選択ウィンドウ")) {
            found = selectionWindow();
        } else if (name == QStringLiteral("ウィンドウ０") ||
                   name == QStringLiteral("ウィンドウ0")) {
            found = mainWindow.data();
        } else if (matchWindowKind(name, nullptr) >= 0) {
            found = findWindow(name);
        } else if (name.startsWith(QStringLiteral("カメ")) ||
                   name.startsWith(QStringLiteral("タイマー"))) {
            QString text = name;
            found = createControl(text);
        } else {
            for (const KindEntry& k : kindTable()) {
                // Shapes are looked up as "シェイプ", but normalised with the table's word "形", which
                // is the key createControl registered.
                const QString lookup = k.kind == Kind::Shape ? QStringLiteral("シェイプ") : k.word;
                if ((k.kind == Kind::RunTime && !isBuiltRunTimeKind(k)) || !name.startsWith(lookup))
                    continue;
                number = numberOf(engine, name.mid(lookup.size()));
                normalised = k.word + QString::number(number);
                // Run-time controls are only looked up here: probing a phrase
                // must never make a hidden control.
                lookupOnly = k.kind == Kind::RunTime;
                break;
            }
        }
    }
    if (!normalised.isEmpty()) {
        // Element 0 is loaded or made on lookup, except for run-time kinds. A registry hit for the
        // normalised name still takes precedence over it.
        if (number == 0 && currentWin && !lookupOnly) {
            QString text = normalised;
            found = createControl(text);
        }
        QObject* hit = nullptr;
        if (const QPointer<QObject>* h = registry_.find(normalised)) hit = h->data();
        if (!hit && windowCount != 1 && currentWin && !currentWin->tag.isEmpty()) {
            if (const QPointer<QObject>* h = registry_.find(currentWin->tag + u'の' + normalised))
                hit = h->data();
        }
        if (hit) found = hit;
    } else if (auto* w = qobject_cast<VELWindow*>(found)) {
        // Only a window found directly becomes current. A window found through normalisation does
        // not.
        currentWin = w;
    }
    // In quiet mode a miss returns null without an error. Even quiet lookups move the current
    // object and name when they succeed.
    if (found || quiet) {
        if (found) {
            engine.currentObject = found;
            currentObjectName = normalised.isEmpty() ? name : normalised;
        }
        return found;
    }
    engine.reportError(104, kStyleInfo, normalised.isEmpty() ? name : normalised);
    return nullptr;
}

QString ObjectModel::objectKindName(QObject* o) {
    if (!alive(o)) return QString();
    if (qobject_cast<QuComdlg*>(o)) return QStringLiteral("選択ウィンドウ");
    // Window names come out full-width: tag "ウィンドウ2" gives "ウィンドウ２".
    if (auto* w = qobject_cast<VELWindow*>(o))
        return fullWidth(w->tag.isEmpty() ? w->windowType : w->tag);
    const QString array = arrayOf(o);
    // A browser is named by the characters after "Web", as they are.
    if (array == QStringLiteral("Web")) return QStringLiteral("ブラウザ") + o->objectName().mid(3);
    for (const KindEntry& k : kindTable()) {
        // A "Text3" array is named like the multi-line text. The turtle, with array "MainIcon",
        // shows as "イメージ" plus its index.
        if (k.array == array || (array == QStringLiteral("Text3") && k.kind == Kind::MultiText)) {
            if (k.kindName.isEmpty()) return QString();
            return fullWidth(k.kindName + QString::number(indexOf(o)));
        }
    }
    return QString();
}

QString ObjectModel::kindCount(QObject* o) {
    if (!alive(o) || !currentWin) return QStringLiteral("0");
    const QString array = arrayOf(o);
    // Run-time kinds with a counter slot report that counter. Everything else counts the live
    // elements of the array on the current window, leaving out element 0.
    if (kindOf(o) == Kind::RunTime) {
        for (const KindEntry& k : kindTable())
            if (k.array == array && k.counterSlot > 0)
                return QString::number(kindCounters[k.counterSlot]);
    }
    int n = 0;
    for (auto it = currentWin->arrays.value(array).cbegin();
         it != currentWin->arrays.value(array).cend(); ++it)
        if (it.key() != 0 && it.value()) ++n;
    return QString::number(n);
}

// Hides, unregisters and unloads an object. Every registry key that names it
// goes (its aliases too), so that no key is left pointing at a dead object and
// a same-named object of another window keeps its entry.
void ObjectModel::deleteObject(QObject* o) {
    if (!alive(o)) return;
    // A window is closed, with the flag set to mark that the program closed it, and this method
    // does nothing more for it.
    if (auto* w = qobject_cast<VELWindow*>(o)) {
        w->closeFromProgram = true;
        w->close();
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(o)) widget->hide();
    if (auto* t = qobject_cast<QTimer*>(o)) t->stop();
    QStringList keys;
    // The keys are gathered first and removed afterwards, so the registry does not change while
    // forEach walks it.
    registry_.forEach([&](const QString& key, const QPointer<QObject>& v) {
        if (v.data() == o) keys << key;
    });
    for (const QString& k : keys) registry_.remove(k);
    if (engine.currentObject == o) engine.currentObject = nullptr;
    if (defaultObject == o) defaultObject = nullptr;
    // The object leaves live_ at once, while its actual deletion waits for the event loop.
    live_.remove(o);
    o->deleteLater();
}

// Lets pending window events run, at most every 50 ms: a script that creates
// hundreds of controls in a row would otherwise repaint its window each time.
void ObjectModel::letEventsRun() {
    // The first call always runs events, because the timer is not valid until it has been started
    // once.
    if (eventsRun_.isValid() && eventsRun_.elapsed() < 50) return;
    engine.processEvents();
    eventsRun_.start();
}

bool ObjectModel::objectExists(const QString& name) {
    // Goes through findObject, so a check can still create a turtle, a timer or an element 0, and
    // can change the current object and window.
    return findObject(name, true) != nullptr;
}

void ObjectModel::procedureSource(QObject* source) {
    if (auto* w = qobject_cast<VELWindow*>(source)) currentWin = w;
}

// ---------------------------------------------------------------- statements

namespace {

// «ボタン１を作る», «ウィンドウ２を作る», «ボタン１を「決定」として作る»
void create(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    // "フォルダ" is four characters long. The rest is evaluated as a path, and every missing level is
    // created.
    if (e.objectOperand.startsWith(QStringLiteral("フォルダ"))) {
        if (!e.guard()) return;
        QDir().mkpath(normalisePath(e.evaluateValue(e.objectOperand.mid(4))));
        return;
    }
    e.extractParticleOperand(QStringLiteral("の"));
    if (e.objectOperand.startsWith(QStringLiteral("ショートカット"))) {
        e.reportError(QStringLiteral("ショートカットを作成できませんでした。\r\nファイル名が「 "
                                     "」で囲まれているか確認してください。"),
                      kStyleError);
        return;
    }
    // The alias: «…を「決定」として作る» or «…を「決定」と作る». One pair of 「」
    // comes off in both forms; no object name is written with brackets.
    QString alias = e.extractParticleOperand(QStringLiteral("として"));
    // "として" is tried first because it begins with "と". Trying "と" first would cut the longer
    // particle.
    if (alias.isEmpty()) alias = e.extractParticleOperand(QStringLiteral("と"));
    if (isQuoted(alias)) alias = alias.mid(1, alias.size() - 2);
    QObject* o = m->createObject(e.objectOperand, true);
    if (!alias.isEmpty() && o) {
        // A window's alias is registered as a bare name. A control's alias is prefixed with its
        // own window's tag under the registryKey rule.
        VELWindow* w = qobject_cast<VELWindow*>(o) ? nullptr : m->windowOf(o);
        const QString key = m->registryKey(alias, w);
        // Re-aliasing the same object is allowed. An alias held by a different object is refused
        // with an error, and o still becomes current.
        if (m->findObject(key, true) && m->findObject(key, true) != o) {
            e.reportError(alias + QStringLiteral("は、すでに使われています。"), kStyleError);
        } else {
            m->registerKey(key, o);
        }
        e.currentObject = o;
    }
    m->letEventsRun();
}

// «ボタン１を使う»: finds the object, or creates it hidden.
void use(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    // The quiet lookup reports no error for a missing object. A new object is created with show
    // off, so it stays hidden.
    if (!m->findObject(e.objectOperand, true)) m->createObject(e.objectOperand, false);
}

// «ボタン１を消せ», «リスト１の０を消せ»
void remove(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    const QString operand = e.objectOperand;
    // The text before the first top-level "の" is the object and the text after it is the item:
    // "リスト１の０" gives "リスト１" and "０".
    const int cut = findTopLevel(0, operand, QStringLiteral("の"));
    const QString name = cut > 0 ? operand.left(cut - 1) : operand;
    const QString item = cut > 0 ? operand.mid(cut) : QString();
    if (name == QStringLiteral("タスクトレイ")) {
        m->tray->remove();
        return;
    }
    QObject* o = m->findObject(name, true);
    if (!o) {
        e.reportError(101, kStyleInfo, name);
        return;
    }
    if (item.isEmpty()) {
        m->deleteObject(o);
        return;
    }
    // The item is evaluated as a number. For lists and combos an index out of range removes
    // nothing.
    const int index = static_cast<int>(e.evaluateNumber(item));
    if (auto* list = qobject_cast<QListWidget*>(o)) {
        if (index >= 0 && index < list->count()) delete list->takeItem(index);
    } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
        if (index >= 0 && index < combo->count()) combo->removeItem(index);
    } else {
        removeRunTimeItem(o, index);
    }
}

// «ボタン１について»: property phrases without "の" now address it.
void about(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    QString target = e.targetOperand;
    if (target.isEmpty()) target = e.objectOperand;
    // A missing object is reported, the default becomes null, and the name is still recorded as
    // written.
    m->defaultObject = m->findObject(target, false);
    m->currentObjectName = target;
}

void aboutEnd(Engine& e) {
    // Bare property phrases stop addressing an object once this runs.
    if (ObjectModel* m = ObjectModel::of(e)) m->defaultObject = nullptr;
}

// Statement numbers mapped to their handlers.
const StatementEntry kStatements[] = {
    {3, create}, {9, use}, {23, remove}, {204, about}, {205, aboutEnd},
};

}  // namespace

void registerObjectHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel

namespace vel {

// «ピクチャー１を「絵.png」へ保存»: windows, picture and image objects save
// their drawn picture; any other name is left to the text branch.
int ObjectModel::savePicture(const QString& name, const QString& path) {
    QObject* o = findObject(trimBlanks(name), true);
    // -1 tells the caller this is no picture to save, 1 that the save succeeded, and 0 that it
    // failed.
    if (!o) return -1;
    const Kind kind = kindOf(o);
    if (kind != Kind::Window && kind != Kind::Picture && kind != Kind::Image) return -1;
    return SavePictureTo(engine, o, path) ? 1 : 0;
}

}  // namespace vel
