// Script objects: the windows and controls a script builds, the registry that
// names them, the property layer that reads and changes them, and the event
// layer that turns what the user does into calls of the script's procedures.
//
// Other subsystems reach a script's windows through ObjectModel::of(engine)
// (or the engine's ObjectLayer): findObject() names an object, widgetOf()
// gives its Qt widget; drawing keeps its images itself (graphics/canvas.h).
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/engine.h"
#include "core/keymap.h"

class QLabel;
class QTimer;

namespace vel {

class VELWindow;
class VELImageList;
class MenuSystem;
class TrayIcon;

// What an object is. Windows and the control kinds of the form design; the
// run-time kinds of the kind table are listed so that their words are known
// even where their controls are not built yet.
enum class Kind {
    None,
    Window,
    Button,     // Command1 (plain) and Command2 (graphical)
    Text,       // Text1: single line
    MultiText,  // Text2 (no wrapping) and Text3 (word wrap)
    Picture,    // Picture1
    Image,      // Image1
    Label,      // Label1
    Combo,      // Combo1: drop-down list without typing
    EditCombo,  // Combo2: editable
    VScroll,
    HScroll,
    Check,
    Option,
    List,
    Frame,
    Shape,
    Line,
    Timer,
    Turtle,   // MainIcon: an image that carries the turtle
    RunTime,  // list view, toolbar, grid … (a later issue)
};

// One row of the kind table: the word that begins an object text, the kind it
// creates, the control array, the word that names the kind back, and the kind
// counter slot of run-time kinds (0 for array kinds).
struct KindEntry {
    QString word;
    Kind kind;
    QString array;
    QString kindName;
    int counterSlot;
};
const std::vector<KindEntry>& kindTable();
// The kind entry whose word begins `text` (walking the table in order), or null.
const KindEntry* matchKind(const QString& text);
// The window kind word that begins `text`, and its style number (-1 when none).
int matchWindowKind(const QString& text, QString* word);

// A picture box: a white, borderless area with its own persistent drawing.
class VELPicture : public QWidget {
    Q_OBJECT
  public:
    explicit VELPicture(QWidget* parent);
    bool autoSize = true;
    int border = 0;
    int drawMode = 13, drawStyle = 0;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A shape control: rectangle, square, ellipse, circle or rounded rectangle.
class VELShape : public QWidget {
    Q_OBJECT
  public:
    explicit VELShape(QWidget* parent);
    int shape = 0, borderWidth = 1, borderStyle = 1;
    QColor borderColour = Qt::black;
    QColor fillColour = Qt::transparent;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A line control: a line from the top-left to the bottom-right of its box
// (a flat box gives a horizontal line, a narrow one a vertical line).
class VELLine : public QWidget {
    Q_OBJECT
  public:
    explicit VELLine(QWidget* parent);
    int borderWidth = 1, borderStyle = 1;
    QColor borderColour = Qt::black;

  protected:
    void paintEvent(QPaintEvent*) override;
};

class ObjectModel;

// A script window. It owns its controls (as child widgets, timers as child
// objects), keeps its name texts and property bag, and turns the events of
// itself and its controls into procedure calls.
class VELWindow : public QWidget {
    Q_OBJECT
  public:
    VELWindow(ObjectModel& model, int style);
    ~VELWindow() override;

    QString tag;  // its name, e.g. ウィンドウ1; empty for the main window and ウィンドウ
    QString windowType;  // the window kind word it was created with
    int style = 0;
    KeyMap<QString> prop;  // private property bag ("styled" and the like)
    bool mouseBusy = false, timerBusy = false;
    bool closeFromProgram = false;
    bool scaleIsPoints = false;
    int drawMode = 13, drawStyle = 0;
    // Control arrays: array name → element index → control.
    QHash<QString, QHash<int, QPointer<QObject>>> arrays;

    // Names an event of a control of the form's arrays and runs its procedure.
    void RunEvent(const QString& kindWord, int index, const QString& phrase, QObject* control);
    // Names an event of a run-time control by its script name.
    void RunEventEx(const QString& phrase, QObject* control);
    // Runs the window's own event; true when a procedure ran.
    bool WindowEvent(const QString& phrase);

    // Takes events of a new control of this window.
    void watch(QObject* control);
    // The prefix of this window's event names: Tag + "の", or empty.
    QString eventPrefix() const { return tag.isEmpty() ? QString() : tag + u'の'; }

  signals:
    void hidden();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

  private:
    friend class ObjectModel;
    bool controlEvent(QObject* control, QEvent* event);
    void windowKeyEvents(bool down);
    void connectSignals(QObject* control);
    void connectRunTime(QObject* control);
    // Raises an event of any control: run-time controls by their script name.
    void raiseEvent(QObject* control, const QString& phrase);
    void timerTick(QTimer* timer);
    bool runMouseMove(QObject* control, bool guarded);
    void askForRepaint();
    ObjectModel& model_;
    bool pressedInside_ = false;
};

// The Qt object layer of the engine.
class ObjectModel : public QObject, public ObjectLayer {
    Q_OBJECT
  public:
    explicit ObjectModel(Engine& engine);
    ~ObjectModel() override;
    // The layer an engine uses, or null when it has another one.
    static ObjectModel* of(Engine& engine);

    Engine& engine;

    // ---- ObjectLayer
    void resetObjects() override;
    QString readProperty(const QString& text, bool quiet) override;
    bool isSettableProperty(const QString& name) override;
    int savePicture(const QString& name, const QString& path) override;
    void writeProperty(const QString& name, const QString& rawValue) override;
    bool objectExists(const QString& name) override;
    bool showWindow(const QString& name, bool modal, bool topmost) override;
    void procedureSource(QObject* source) override;
    void endCleanup() override;
    bool offerBrowserCommand(const QString& objectOperand, const QString& verb) override;

    QObject* findObject(const QString& name) override { return findObject(name, true); }
    QObject* currentWindow() override { return currentWin.data(); }
    QObject* drawingTarget() override { return drawTarget.data(); }
    void setDrawingTarget(QObject* target) override { drawTarget = target; }

    // ---- object model
    QObject* findObject(const QString& name, bool quiet);
    QObject* createObject(const QString& text, bool show);
    // The engine's one dialog object, "選択ウィンドウ" (it outlives runs).
    QObject* selectionWindow();
    QObject* createControl(QString& text);
    VELWindow* createWindow(const QString& text, bool show);
    VELWindow* findWindow(const QString& text);
    QString objectKindName(QObject* object);
    QString kindCount(QObject* object);
    void deleteObject(QObject* object);
    // The registry key of a name under the window-prefix rule.
    QString registryKey(const QString& name, VELWindow* window) const;
    // Registers an object under a key, replacing an earlier entry.
    void registerKey(const QString& key, QObject* object);

    // ---- properties
    QString propertyAccess(bool get, const QString& phrase, const QString& value, bool quiet);
    QString getProperty(QObject* object, const QString& objectName, const QString& word,
                        bool quiet);
    void setProperty(QObject* object, const QString& word, const QString& raw,
                     const QString& evaluated, double number);
    // True when the word is one this object's kind can set.
    bool canSet(QObject* object, const QString& word);

    // ---- identity of objects
    static Kind kindOf(const QObject* object);
    static int indexOf(const QObject* object);
    static QString arrayOf(const QObject* object);
    static qint64 handleOf(const QObject* object);
    // The window that holds an object (a window is its own).
    VELWindow* windowOf(QObject* object) const;
    QWidget* widgetOf(QObject* object) const { return qobject_cast<QWidget*>(object); }
    // Whether a window or picture box keeps its drawing (the property 再描画);
    // kept on the widget as the dynamic property "velPersistent".
    static bool persistentOf(const QObject* object);
    bool alive(const QObject* object) const { return object && live_.contains(object); }
    QObject* current() const;  // CurrentObject, when it still exists
    QString registeredName(QObject* object) const { return handleNames_.value(handleOf(object)); }

    // ---- state shared with drawing, events and statements
    QPointer<VELWindow> mainWindow, currentWin;
    QPointer<QObject> drawTarget, turtleImage;
    QString currentObjectName;
    int windowCount = 1;
    std::array<int, 13> kindCounters{};
    bool closeRefused = false;
    KeyMap<QString> pictureSources;  // handle text → file name last assigned
    // Event state read by the event functions.
    QString lastMouseButton, lastKeyName, droppedFiles;
    int mouseX = 0, mouseY = 0;
    QList<QPointer<VELWindow>> windows;  // loaded windows, the main one first
    // Menu bars, pop-up menus and the tray icon (objects/menus.h, tray.h).
    std::unique_ptr<MenuSystem> menus;
    std::unique_ptr<TrayIcon> tray;

    // Run-time controls: image lists and the engine-wide label-edit state.
    int imageListCount = 0;
    QString labelEditText;
    int labelEditCancel = 0;
    // A new image list of side × side pixels on the current window, holding
    // the window's icon as image 1.
    VELImageList* newImageList(int side, QObject* control);
    // The index of a picture in a list, loading it once per specification;
    // 0 when it cannot be loaded (*reported tells whether that was reported).
    int imageIndexFor(const QString& spec, VELImageList* list, bool* reported);
    // The object registered under a key (with the current window's prefix
    // when needed), without creating anything.
    QObject* registeredObject(const QString& key) const;

    // Called by a window when it goes away.
    void windowClosed(VELWindow* window);
    int loadedWindowCount() const;
    static QPoint drawingPosition(QWidget* w);
    void letEventsRun();

  private:
    friend class VELWindow;
    VELWindow* newWindow(int style);
    QObject* loadElement(VELWindow* window, const KindEntry& kind, int n, bool* existed);
    void adopt(QObject* object);
    QObject* runTimeKind(const KindEntry& kind, int n);
    // Property handlers: nullopt (get) or false (set) means "not supported".
    std::optional<QString> kindGet(QObject* o, const QString& word);
    bool kindSet(QObject* o, const QString& word, const QString& raw, const QString& value,
                 double number);
    std::optional<QString> commonGet(QObject* o, const QString& word);
    bool commonSet(QObject* o, const QString& word, const QString& raw, const QString& value,
                   double number);
    std::optional<QString> ownGet(QObject* o, const QString& word);
    bool ownSet(QObject* o, const QString& word, const QString& raw, const QString& value,
                double number);
    std::optional<QString> windowGet(QObject* o, const QString& word);
    bool windowSet(QObject* o, const QString& word, const QString& raw, const QString& value,
                   double number);
    std::optional<QString> timerGet(QObject* o, const QString& word);
    bool timerSet(QObject* o, const QString& word, double number);
    void moveCentred(QWidget* w, bool horizontal, bool vertical);
    void dock(QWidget* w, int align);
    void applyTabOrder(VELWindow* window);
    void setMouseCursor(QObject* o, const QString& value);

    KeyMap<QPointer<QObject>> registry_;
    QHash<qint64, QString> handleNames_;
    QSet<const QObject*> live_;
    qint64 nextHandle_ = 1000;
    QElapsedTimer eventsRun_;
    QList<QPointer<VELWindow>> made_;
    QPointer<QObject> selectionWindow_;
    std::unique_ptr<QLabel> workPicture_;
    std::optional<QString> runTimeGet(QObject* o, const QString& word);
    bool runTimeSet(QObject* o, const QString& word, const QString& raw, const QString& value,
                    double number);
    bool runTimeCanSet(QObject* o, const QString& word);
    friend struct RunTimeProperties;
    friend struct BarProperties;
    friend struct GridProperties;
    friend struct BrowserProperties;
};

// The pointer shape of a number of the cursor table (207).
Qt::CursorShape cursorShape(int n);
// Captions and texts of controls, as the property words see them.
QString captionOf(QObject* o);
void setCaptionOf(QObject* o, const QString& text);
QString textOf(QObject* o);
bool setTextOf(Engine& e, QObject* o, const QString& text);

// Key names of key events: the key's character or name with the modifier
// prefixes, e.g. コントロール＋シフト＋A.
QString KeyName(int keyCode, int shiftState);
// The platform key code (as key names count them) of a Qt key.
int keyCodeOf(int qtKey);
int shiftStateOf(Qt::KeyboardModifiers modifiers);

// Handler groups of the object layer.
// Applies a window's "タスクバー表示" to the window system (X11 only; the
// setting is kept and read back everywhere).
void applyTaskbarPresence(QWidget* window);

void registerObjectHandlers(HandlerTables& t);
void registerPropertyHandlers(HandlerTables& t);
void registerWindowHandlers(HandlerTables& t);
void registerEventHandlers(HandlerTables& t);
void registerSendKeysHandlers(HandlerTables& t);
void registerMenuHandlers(HandlerTables& t);

// The top of a widget's client area: the height of a window's menu bar, 0
// for widgets without one. Places of controls and the mouse, and inner
// sizes, are measured from there.
int clientTop(const QWidget* widget);
// The client top of the widget a control sits in (0 for windows).
inline int containerTop(const QWidget* w) {
    return w && !w->isWindow() ? clientTop(w->parentWidget()) : 0;
}

// Pair values of places and sizes: "x，y" or the evaluated text's two parts.
bool readPair(Engine& e, const QString& raw, const QString& evaluated, int* a, int* b);
QString pairText(int a, int b);
QColor qtColour(qint32 colour);
qint32 velColour(const QColor& colour);

}  // namespace vel
