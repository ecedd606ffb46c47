// Menus of script windows: the menu bar with its pull-down menus, submenus
// and items, the procedures a choice runs, the property words of entries,
// pop-up menus, and the tray icon of the notification area.
//
// A window's bar is a QMenuBar at the top of the window; the window's client
// area (controls, drawing, mouse positions, inner sizes) starts below it, so
// the object layer asks clientTop() where that is.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/keymap.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vel {

class Engine;
struct HandlerTables;
class ObjectModel;
class VELWindow;

// One pull-down menu, submenu or item of a window.
struct MenuEntry {
    int id = 0;        // its command number: the entries there were before it
    QString text;      // the text first given (paths and names use it)
    QString treePath;  // the texts from the top menu joined with "の"
    bool check = false, enable = true, visible = true;
    QPointer<QMenu> menu;      // the pop-up of a menu or submenu; null for items
    QPointer<QAction> action;  // what shows the entry in its parent
    QPointer<QWidget> parent;  // the bar or menu that holds the action
};

// The menus of one window.
struct WindowMenus {
    QPointer<QMenuBar> bar;
    std::vector<std::unique_ptr<MenuEntry>> entries;  // in command-number order
    KeyMap<MenuEntry*> byPath;                        // the first entry of each path
};

class MenuSystem : public QObject {
    Q_OBJECT
  public:
    explicit MenuSystem(ObjectModel& model);
    ~MenuSystem() override;

    // «メニューファイルを作る»: a pull-down menu on the current window; the
    // first gives the window its bar.
    void createMenu(const QString& rawTitle);
    // «サブメニュー開くを作る», «サブメニュー>最近», «サブメニュー<», «サブメニュー-».
    void addMenuEntry(const QString& rawText);
    // The words of «メニューの…»; `phrase` is what follows "メニューの". Reads
    // and sets both report what they cannot find, and then give an empty text.
    QString menuProperty(bool get, const QString& phrase, const QString& value);
    // Runs the procedure of a chosen entry.
    void menuCommand(VELWindow* window, int id);
    // «ファイルをポップアップメニュー [で x，y]»
    void popupMenu(const QString& name, const QPoint& at);
    // The menus of a window go: when it closes and at the end of a run.
    void destroyMenus(VELWindow* window);
    // A run starts: the building state restarts.
    void reset();
    // A run ends: every window loses its menus.
    void endRun();

    WindowMenus* menusOf(const VELWindow* window);
    int menuWindowCount() const { return menuWindowCount_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    WindowMenus& giveBar(VELWindow* window);
    void placeBar(VELWindow* window);
    MenuEntry& addEntry(WindowMenus& menus, const QString& text, const QString& path);
    void connectChoice(VELWindow* window, QAction* action, int id);
    void setVisible(WindowMenus& menus, MenuEntry& entry, bool on);
    void setCaption(MenuEntry& entry, const QString& caption);
    QString caption(const MenuEntry& entry) const;

    ObjectModel& model_;
    std::unordered_map<const VELWindow*, std::unique_ptr<WindowMenus>> windows_;
    // The menu being built: its window, the open pop-ups and their texts.
    QPointer<VELWindow> building_;
    std::vector<QPointer<QMenu>> stack_;
    QStringList path_;
    int menuWindowCount_ = 0;
};

void registerMenuHandlers(HandlerTables& t);

}  // namespace vel
