// Menus of script windows: building the bar from «メニュー…» and «サブメニュー…»
// creations, running a choice's procedure, the words of «メニューの…», pop-up
// menus, and taking the menus away again.
#include "objects/menus.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include "core/engine.h"
#include "core/textops.h"
#include "core/vocabulary.h"
#include "graphics/canvas.h"
#include "objects/objects.h"

namespace vel {

namespace {

// Where drawing reads it too (graphics::Canvas::clientTop).
const char* const kClientTop = "velClientTop";

// The texts of a menu path joined with "の".
QString joinPath(const QStringList& path) {
    return path.join(u'の');
}

// How many closing marks ("<" or "＜") a text holds.
int closeMarks(const QString& text) {
    return static_cast<int>(text.count(u'<') + text.count(u'＜'));
}

}  // namespace

int clientTop(const QWidget* w) {
    return graphics::Canvas::clientTop(w);
}

MenuSystem::MenuSystem(ObjectModel& model) : model_(model) {}

MenuSystem::~MenuSystem() = default;

WindowMenus* MenuSystem::menusOf(const VELWindow* w) {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : it->second.get();
}

// A window without a bar gets one; the building state restarts with it.
// Controls already on the window move down with its client area.
WindowMenus& MenuSystem::giveBar(VELWindow* w) {
    if (WindowMenus* found = menusOf(w); found && found->bar) return *found;
    auto& slot = windows_[w];
    if (!slot) slot = std::make_unique<WindowMenus>();
    auto* bar = new QMenuBar(w);
    bar->setNativeMenuBar(false);
    bar->setObjectName(QStringLiteral("velMenuBar"));
    slot->bar = bar;
    ++menuWindowCount_;
    stack_.clear();
    path_.clear();
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this, w] { windows_.erase(w); });
    bar->show();
    return *slot;
}

// Lays the bar across the top of the window and keeps the client area's
// controls where the script put them, now measured from below the bar.
void MenuSystem::placeBar(VELWindow* w) {
    WindowMenus* menus = menusOf(w);
    if (!menus || !menus->bar) return;
    const int height = menus->bar->heightForWidth(w->width()) > 0
                           ? menus->bar->heightForWidth(w->width())
                           : menus->bar->sizeHint().height();
    menus->bar->setGeometry(0, 0, w->width(), height);
    const int shift = height - clientTop(w);
    if (shift == 0) return;
    w->setProperty(kClientTop, height);
    for (QObject* child : w->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != menus->bar && !widget->isWindow())
            widget->move(widget->x(), widget->y() + shift);
    }
    menus->bar->raise();
}

bool MenuSystem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        if (auto* w = qobject_cast<VELWindow*>(watched)) placeBar(w);
    return false;
}

MenuEntry& MenuSystem::addEntry(WindowMenus& menus, const QString& text, const QString& path) {
    auto entry = std::make_unique<MenuEntry>();
    entry->id = static_cast<int>(menus.entries.size());
    entry->text = text;
    entry->treePath = path;
    menus.byPath.add(path, entry.get());
    menus.entries.push_back(std::move(entry));
    return *menus.entries.back();
}

void MenuSystem::createMenu(const QString& rawTitle) {
    VELWindow* w = model_.currentWin.data();
    if (!w) return;
    const QString title = model_.engine.evaluateValue(rawTitle);
    WindowMenus& menus = giveBar(w);
    QMenu* menu = menus.bar->addMenu(title);
    MenuEntry& entry = addEntry(menus, title, title);
    entry.menu = menu;
    entry.action = menu->menuAction();
    entry.parent = menus.bar;
    building_ = w;
    stack_ = {menu};
    path_ = QStringList{title};
    placeBar(w);
}

void MenuSystem::addMenuEntry(const QString& rawText) {
    const QString text = trimBlanks(rawText);
    WindowMenus* menus = building_ ? menusOf(building_) : nullptr;
    // An entry before any menu has nowhere to go.
    if (!menus || stack_.empty() || !stack_.back()) return;
    if (text.startsWith(u'<') || text.startsWith(u'＜')) {
        // Closing more levels than are open stays at the top menu.
        const int n = std::min(closeMarks(text), static_cast<int>(stack_.size()) - 1);
        stack_.resize(stack_.size() - n);
        path_ = path_.mid(0, path_.size() - n);
        return;
    }
    QMenu* top = stack_.back();
    if (text.startsWith(u'>') || text.startsWith(u'＞')) {
        const QString title = model_.engine.evaluateValue(text.mid(1));
        QMenu* sub = top->addMenu(title);
        path_ << title;
        MenuEntry& entry = addEntry(*menus, title, joinPath(path_));
        entry.menu = sub;
        entry.action = sub->menuAction();
        entry.parent = top;
        stack_.push_back(sub);
        return;
    }
    const QString value = model_.engine.evaluateValue(text);
    const QString shown = value.section(u'\t', 0, 0);
    MenuEntry& entry = addEntry(*menus, shown, joinPath(path_) + u'の' + shown);
    entry.parent = top;
    if (value == QStringLiteral("-")) {
        entry.action = top->addSeparator();
        return;
    }
    // The label after a TAB shows at the right; like the system's menus it
    // binds no key.
    entry.action = top->addAction(value);
    connectChoice(building_, entry.action, entry.id);
}

void MenuSystem::connectChoice(VELWindow* w, QAction* action, int id) {
    QPointer<VELWindow> window(w);
    connect(action, &QAction::triggered, this, [this, window, action, id] {
        // Qt flips a checkable action by itself; the script's check mark rules.
        if (WindowMenus* menus = menusOf(window); menus && id < int(menus->entries.size()))
            action->setChecked(menus->entries[id]->check);
        if (window) menuCommand(window, id);
    });
}

void MenuSystem::menuCommand(VELWindow* w, int id) {
    WindowMenus* menus = menusOf(w);
    if (!menus || id < 0 || id >= static_cast<int>(menus->entries.size())) return;
    Engine& e = model_.engine;
    if (e.stopRequested) return;
    const QString path = menus->entries[id]->treePath;
    model_.currentWin = w;
    if (e.procedureCall(w->tag + u'の' + path + QStringLiteral("をクリック"), w)) return;
    if (menuWindowCount_ == 1) e.procedureCall(path + QStringLiteral("をクリック"), w);
}

// ---------------------------------------------------------------- entry words

QString MenuSystem::caption(const MenuEntry& entry) const {
    if (entry.menu) return entry.menu->title();
    return entry.action ? entry.action->text().section(u'\t', 0, 0) : entry.text;
}

void MenuSystem::setCaption(MenuEntry& entry, const QString& caption) {
    if (entry.menu) {
        entry.menu->setTitle(caption);
    } else if (entry.action) {
        entry.action->setText(caption);
    }
}

// Off takes the entry out of its bar or menu; on puts it back before the
// next entry of the same parent that is still shown, where it was.
void MenuSystem::setVisible(WindowMenus& menus, MenuEntry& entry, bool on) {
    if (entry.visible == on || !entry.action || !entry.parent) {
        entry.visible = on;
        return;
    }
    entry.visible = on;
    if (!on) {
        entry.parent->removeAction(entry.action);
        return;
    }
    QAction* before = nullptr;
    for (std::size_t i = entry.id + 1; i < menus.entries.size() && !before; ++i) {
        const MenuEntry& next = *menus.entries[i];
        if (next.parent == entry.parent && next.visible && next.action) before = next.action;
    }
    entry.parent->insertAction(before, entry.action);
}

QString MenuSystem::menuProperty(bool get, const QString& phrase, const QString& value) {
    Engine& e = model_.engine;
    const int no = findLastTopLevel(phrase, QStringLiteral("の"));
    if (no <= 0) {
        e.reportError(QStringLiteral("メニューの項目を指定してください。"), kStyleInfo);
        return QString();
    }
    const QString path = trimBlanks(phrase.left(no - 1));
    const QString word = trimBlanks(phrase.mid(no));
    WindowMenus* menus = menusOf(model_.currentWin.data());
    MenuEntry* const* found = menus ? menus->byPath.find(path) : nullptr;
    if (!found) {
        e.reportError(108, kStyleInfo, path);
        return QString();
    }
    MenuEntry& entry = **found;
    const bool isCheck = word == QStringLiteral("チェック");
    const bool isEnable = word == QStringLiteral("有効");
    const bool isShown = word == QStringLiteral("表示");
    const bool isName = word == QStringLiteral("名前");
    if (!isCheck && !isEnable && !isShown && !isName) {
        e.reportError(102, kStyleInfo, word);
        return QString();
    }
    if (get) {
        if (isName) return caption(entry);
        const bool flag = isCheck ? entry.check : isEnable ? entry.enable : entry.visible;
        return QString::fromLatin1(flag ? "1" : "0");
    }
    const QString evaluated = e.evaluateValue(value);
    if (isName) {
        setCaption(entry, evaluated);
        return QString();
    }
    const bool on = toNumber(evaluated) != 0;
    if (isCheck) {
        entry.check = on;
        if (entry.action && !entry.menu) {
            entry.action->setCheckable(on || entry.action->isCheckable());
            entry.action->setChecked(on);
        }
    } else if (isEnable) {
        entry.enable = on;
        if (entry.action) entry.action->setEnabled(on);
    } else {
        setVisible(*menus, entry, on);
    }
    return QString();
}

// ---------------------------------------------------------------- pop-ups and lifetime

void MenuSystem::popupMenu(const QString& name, const QPoint& at) {
    VELWindow* w = model_.currentWin.data();
    WindowMenus* menus = menusOf(w);
    if (!menus) return;
    for (const auto& entry : menus->entries) {
        if (entry->text != name) continue;
        // Only a menu opens; an item of that name opens nothing.
        if (entry->menu) entry->menu->exec(at);
        return;
    }
}

void MenuSystem::destroyMenus(VELWindow* w) {
    auto it = windows_.find(w);
    if (it == windows_.end()) return;
    if (building_ == w) {
        building_ = nullptr;
        stack_.clear();
        path_.clear();
    }
    std::unique_ptr<WindowMenus> menus = std::move(it->second);
    windows_.erase(it);
    w->removeEventFilter(this);
    if (menus->bar) {
        const int top = clientTop(w);
        // Later: the choice that closed the window may still be on the stack
        // inside one of the bar's menus.
        menus->bar->hide();
        menus->bar->setParent(nullptr);
        menus->bar->deleteLater();
        w->setProperty(kClientTop, QVariant());
        for (QObject* child : w->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
                widget->move(widget->x(), widget->y() - top);
    }
}

void MenuSystem::reset() {
    endRun();
    menuWindowCount_ = 0;
}

void MenuSystem::endRun() {
    std::vector<VELWindow*> owners;
    for (const auto& [w, menus] : windows_) owners.push_back(const_cast<VELWindow*>(w));
    for (VELWindow* w : owners) destroyMenus(w);
    building_ = nullptr;
    stack_.clear();
    path_.clear();
}

// ---------------------------------------------------------------- statement

namespace {

// «ファイルをポップアップメニュー», «ファイルをポップアップメニューで１００，２００»
void popupMenuStatement(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m || !m->menus) return;
    const QString means = e.extractParticleOperand(QStringLiteral("で"));
    QPoint at = QCursor::pos();
    if (!trimBlanks(means).isEmpty()) {
        const QStringList parts = e.splitArguments(means, true);
        at = QPoint(static_cast<int>(toNumber(parts.value(0))),
                    static_cast<int>(toNumber(parts.value(1))));
    }
    QString name = trimBlanks(e.objectOperand);
    if (isQuoted(name)) name = name.mid(1, name.size() - 2);
    m->menus->popupMenu(name, at);
}

const StatementEntry kStatements[] = {{206, popupMenuStatement}};

}  // namespace

void registerMenuHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
