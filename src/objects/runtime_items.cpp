// Making run-time controls, their image lists, and adding, removing and
// clearing their items.
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include "graphics/graphics.h"
#include "objects/adding.h"
#include "objects/runtime_bars.h"
#include "objects/runtime_browser.h"
#include "objects/runtime_controls.h"
#include "objects/runtime_grid.h"

namespace vel {

// True only for run-time kinds whose counter slot is 1 to 8 or 11, the slots that
// makeRunTimeWidget builds; slot 3 has no case of its own there and takes the default branch, so
// it becomes a toolbar.
bool isBuiltRunTimeKind(const KindEntry& k) {
    return k.kind == Kind::RunTime &&
           ((k.counterSlot >= 1 && k.counterSlot <= 8) || k.counterSlot == 11);
}

namespace {

// Builds a new, unconfigured control for a counter slot, parented to the window. The progress bar
// runs 0 to 100 and starts at 0, and the slider runs 0 to 10 with a page step of 5. Any slot
// without a case, including 3, yields a toolbar.
QWidget* makeRunTimeWidget(int slot, VELWindow* w) {
    switch (slot) {
        case 1:
            return new VELListView(w);
        case 2:
            return new VELTreeView(w);
        case 4: {
            auto* p = new QProgressBar(w);
            p->setRange(0, 100);
            p->setValue(0);
            p->resize(150, 20);
            return p;
        }
        case 5: {
            auto* s = new QSlider(Qt::Horizontal, w);
            s->setRange(0, 10);
            s->setPageStep(5);
            s->setSingleStep(1);
            s->setTickInterval(1);
            s->setTickPosition(QSlider::TicksBelow);
            s->resize(150, 30);
            return s;
        }
        case 6: {
            auto* tabs = new VELTabStrip(w);
            // Drop mode 1 is read back in runTimeKind, which then turns on drops for the control.
            tabs->setProperty("velDropMode", 1);
            return tabs;
        }
        case 7:
            return new VELStatusBar(w);
        case 8:
            return new VELBrowser(w);
        case 11: {
            auto* grid = new VELGrid(w);
            grid->setProperty("velDropMode", 1);
            return grid;
        }
        default: {
            auto* bar = new VELToolbar(w);
            // Docked at the top and accepting dropped files.
            bar->setProperty("velAlign", 1);
            bar->setProperty("velDropMode", 1);
            return bar;
        }
    }
}

}  // namespace

// Control n of a run-time kind on the current window: the existing one, or a
// new one named after the kind's prefix, at the drawing position, in the
// window's font, watched for its events.
QObject* ObjectModel::runTimeKind(const KindEntry& kind, int n) {
    VELWindow* w = currentWin.data();
    if (!w) return nullptr;
    // The kind's counter only ever grows to the highest index asked for. With a counter of 2, n =
    // 5 raises it to 5, and a later n = 1 leaves it at 5.
    int& counter = kindCounters[kind.counterSlot];
    counter = std::max(counter, n);
    QPointer<QObject>& slot = w->arrays[kind.array][n];
    // A live pointer in the window's slot means the control already exists, so repeated calls for
    // the same n return the same object. A deleted control leaves the QPointer null, and a new one
    // is built.
    if (slot) return slot.data();
    QWidget* c = makeRunTimeWidget(kind.counterSlot, w);
    // These properties let scripts find the control by its kind, index, array and the name scripts
    // use (kind word plus n). The object name instead uses the array name plus n.
    c->setProperty("velKind", static_cast<int>(Kind::RunTime));
    c->setProperty("velIndex", n);
    c->setProperty("velArray", kind.array);
    c->setProperty("velObName", kind.word + QString::number(n));
    c->setObjectName(kind.array + QString::number(n));
    adopt(c);
    slot = c;
    c->hide();
    c->setFont(w->font());
    // Trees get their 16-pixel image list now. List views get theirs only when a first picture is
    // added, and toolbars get theirs in addToolbarButton.
    if (auto* tree = qobject_cast<VELTreeView*>(c)) {
        tree->images = newImageList(16, c);
        tree->setProperty("velDropMode", 1);
        tree->viewport()->setAcceptDrops(true);
    }
    // Trees and toolbars take dropped files from the start.
    if (c->property("velDropMode").toInt() == 1) c->setAcceptDrops(true);
    // Toolbars span the window width at the client top, and status bars sit on the window's bottom
    // edge. Every other control goes to the drawing position, moved down by the client top.
    if (qobject_cast<VELToolbar*>(c))
        c->setGeometry(0, clientTop(w), w->width(), c->height());
    else if (qobject_cast<VELStatusBar*>(c))
        c->setGeometry(0, w->height() - c->height(), w->width(), c->height());
    else
        c->move(drawingPosition(w) + QPoint(0, clientTop(w)));
    // The callbacks hold guarded pointers, so an event raised after the window or the control is
    // gone does nothing instead of using a dead object.
    QPointer<VELWindow> window(w);
    QPointer<QWidget> control(c);
    ControlHost host{[window, control](const QString& phrase) {
                         if (window && control) window->RunEventEx(phrase, control);
                     },
                     &labelEditText, &labelEditCancel};
    if (auto* v = qobject_cast<VELListView*>(c)) v->host = host;
    if (auto* v = qobject_cast<VELTreeView*>(c)) v->host = host;
    if (auto* v = qobject_cast<VELToolbar*>(c)) v->host = host;
    if (auto* v = qobject_cast<VELTabStrip*>(c)) v->host = host;
    // A browser's events carry the number after "Web" in its name.
    if (auto* b = qobject_cast<VELBrowser*>(c)) {
        b->raise = [window, control, n](const QString& phrase) {
            if (window && control) window->RunEvent(QStringLiteral("ブラウザ"), n, phrase, control);
        };
    }
    w->watch(c);
    // The new control becomes the engine's current object, the same as what this call returns.
    engine.currentObject = c;
    return c;
}

// Looks the key up directly first. Then, when the window count is not 1 and the current window has
// a tag, it tries the tag joined to the key by 'の'. For tag "A" and key "B" that is "AのB". An
// entry whose object was deleted counts as a miss.
QObject* ObjectModel::registeredObject(const QString& key) const {
    if (const QPointer<QObject>* hit = registry_.find(key); hit && hit->data()) return hit->data();
    if (windowCount != 1 && currentWin && !currentWin->tag.isEmpty()) {
        if (const QPointer<QObject>* hit = registry_.find(currentWin->tag + u'の' + key);
            hit && hit->data())
            return hit->data();
    }
    return nullptr;
}

// ---------------------------------------------------------------- image lists

VELImageList* ObjectModel::newImageList(int side, QObject* control) {
    // The list belongs to the control's window, or else to the current window.
    QObject* owner = control ? static_cast<QObject*>(windowOf(control)) : nullptr;
    if (!owner) owner = currentWin.data();
    auto* list = new VELImageList(owner, side);
    // The name uses the count before the increment below, so the first list made here is ExIL0.
    list->setObjectName(QStringLiteral("ExIL") + QString::number(imageListCount));
    auto* window = qobject_cast<QWidget*>(owner);
    // Entry 0 is always the window's icon at side by side pixels, or a null pixmap when the owner
    // is not a widget. This is why imageIndexFor can use 0 to mean that no picture was added.
    list->add(window ? window->windowIcon().pixmap(side, side) : QPixmap(), QString());
    ++imageListCount;
    return list;
}

// Returns the index of a picture in the list, loading and adding it when it is not there yet. It
// returns 0 for no list, a blank spec or a failed load. When asked, it sets reported to whether
// the loader wrote an error message.
int ObjectModel::imageIndexFor(const QString& spec, VELImageList* list, bool* reported) {
    if (reported) *reported = false;
    if (!list || trimBlanks(spec).isEmpty()) return 0;
    // A picture already in the list is returned without loading it again.
    if (const int known = list->find(spec)) return known;
    // A single hidden label is made on first use and reused as the target of every load.
    if (!workPicture_) workPicture_ = std::make_unique<QLabel>();
    workPicture_->clear();
    // The loader reports its own failures; tell them from a silent one.
    const QString before = engine.lastErrorMessage;
    engine.lastErrorMessage.clear();
    const bool loaded = LoadPictureInto(engine, workPicture_.get(), spec);
    const bool said = !engine.lastErrorMessage.isEmpty();
    if (!said) engine.lastErrorMessage = before;
    if (reported) *reported = said;
    const QPixmap picture = workPicture_->pixmap();
    if (!loaded || picture.isNull()) return 0;
    return list->add(picture, spec);
}

// ---------------------------------------------------------------- adding

namespace {

// Ideographic and full-width commas become ASCII commas before the text is split.
QString commaSeparators(QString text) {
    text.replace(u'、', u',');
    text.replace(u'，', u',');
    return text;
}

QStringList unescapedParts(const QString& line) {
    QStringList parts = line.split(u',');
    for (QString& p : parts) p = unescapeSeparators(p);
    return parts;
}

// Reported means the loader already showed an error; Failed makes addItemTo report error 999
// itself.
AddResult failure(bool reported) {
    return reported ? AddResult::Reported : AddResult::Failed;
}

}  // namespace

// Pictures are resolved before any row is added. Both image lists are created together on first
// use. The spec's first two arguments, joined by a comma, are loaded with ",大" into the large list
// and with ",小" into the small one. If either load fails, nothing is added.
AddResult addListViewItems(ObjectModel& m, VELListView* view, const QString& rawText,
                           const QString& spec, bool many) {
    const QString text = commaSeparators(rawText);
    int large = 0, small = 0;
    if (!trimBlanks(spec).isEmpty()) {
        if (!view->large) {
            view->large = m.newImageList(32, view);
            view->small = m.newImageList(16, view);
        }
        const QStringList parts = m.engine.splitArguments(spec, false);
        const QString file = parts.value(0) + u',' + parts.value(1);
        bool reported = false;
        large = m.imageIndexFor(file + QStringLiteral(",大"), view->large, &reported);
        if (large == 0) return failure(reported);
        small = m.imageIndexFor(file + QStringLiteral(",小"), view->small, &reported);
        if (small == 0) return failure(reported);
    }
    auto addRow = [&](const QString& line) {
        // The first comma part is the row's text; the remaining parts are its subitems.
        QStringList parts = unescapedParts(line);
        const QString first = parts.takeFirst();
        view->addItem(first, parts, large, small);
    };
    // With many and CRLF, each line is one row with subitems, so "a,b\r\nc" gives row a with
    // subitem b, and row c. With many and no CRLF, each comma part is its own item, so "a,b" gives
    // items a and b. Otherwise the whole text is one row.
    if (many && text.contains(kCrLf)) {
        for (const QString& line : text.split(kCrLf)) addRow(line);
    } else if (many) {
        for (const QString& part : text.split(u','))
            view->addItem(unescapeSeparators(part), {}, large, small);
    } else {
        addRow(text);
    }
    return AddResult::Added;
}

AddResult addTreeNode(ObjectModel& m, VELTreeView* tree, const QString& parentKey,
                      const QString& text, const QString& spec) {
    int image = 0;
    // The picture is loaded before the parent is checked, so it can enter the tree's list even
    // when an unknown parent key ends the call with error 108. An empty key adds a top-level node.
    if (!trimBlanks(spec).isEmpty()) {
        bool reported = false;
        image = m.imageIndexFor(spec, tree->images, &reported);
        if (image == 0) return failure(reported);
    }
    QTreeWidgetItem* parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = tree->keys.value(parentKey);
        if (!parent) {
            m.engine.reportError(108, kStyleInfo, parentKey);
            return AddResult::Reported;
        }
    }
    tree->addNode(parent, text, image);
    return AddResult::Added;
}

AddResult addToolbarButton(ObjectModel& m, VELToolbar* bar, const QString& caption,
                           const QString& spec) {
    // A caption of "-" adds a button with an empty caption, no picture and 4 as the last argument;
    // any spec is ignored.
    if (caption == QStringLiteral("-")) {
        bar->addButton(QString(), 0, 4);
        return AddResult::Added;
    }
    int image = 0;
    if (!trimBlanks(spec).isEmpty()) {
        // The toolbar's list is made on first use with side 0 and without the icon entry that
        // newImageList adds. Its name takes the count after the increment.
        if (!bar->images) {
            // A toolbar's pictures keep their own size and it has no icon.
            bar->images = new VELImageList(m.windowOf(bar), 0);
            bar->images->setObjectName(QStringLiteral("ExIL") +
                                       QString::number(++m.imageListCount));
        }
        bool reported = false;
        image = m.imageIndexFor(spec, bar->images, &reported);
        if (image == 0) return failure(reported);
    }
    QToolButton* b = bar->addButton(caption, image, 0);
    // Only a button with a picture gets its caption as a tooltip.
    if (image > 0) b->setToolTip(caption);
    return AddResult::Added;
}

namespace {

// The list view's role words: a column, or a picture registered in one of
// its image lists.
AddResult addToListView(ObjectModel& m, VELListView* view, const QString& text, const QString& spec,
                        const QString& role) {
    if (role == QStringLiteral("カラム") || role == QStringLiteral("見出し")) {
        view->addColumn(text);
        return AddResult::Added;
    }
    const bool big = role == QStringLiteral("大きい絵");
    if (big || role == QStringLiteral("小さい絵")) {
        // A reference, so that a newly made list is stored back in the view.
        VELImageList*& list = big ? view->large : view->small;
        if (!list) list = m.newImageList(big ? 32 : 16, view);
        bool reported = false;
        return m.imageIndexFor(text, list, &reported) > 0 ? AddResult::Added : failure(reported);
    }
    // Any other role adds a single row.
    return addListViewItems(m, view, text, spec, false);
}

AddResult addToRows(QObject* o, const QString& text) {
    // Text without CRLF is added as a single line. The current row is reset to the first only when
    // more than one line was added.
    const QStringList lines = text.contains(kCrLf) ? text.split(kCrLf) : QStringList{text};
    if (auto* list = qobject_cast<QListWidget*>(o)) {
        list->addItems(lines);
        if (lines.size() > 1) list->setCurrentRow(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
        combo->addItems(lines);
        if (lines.size() > 1) combo->setCurrentIndex(0);
    }
    return AddResult::Added;
}

}  // namespace

// Dispatches on the control's type. Returns 0 on success and -1 on failure. Place is used only by
// trees, and role only by list views and trees. Grids, tab strips and status bars always succeed,
// and an unknown type adds nothing and also returns 0.
int addItemTo(ObjectModel& m, QObject* o, const QString& place, const QString& text,
              const QString& spec, const QString& role) {
    AddResult r = AddResult::Added;
    if (qobject_cast<QListWidget*>(o) || qobject_cast<QComboBox*>(o)) {
        r = addToRows(o, text);
    } else if (auto* bar = qobject_cast<VELToolbar*>(o)) {
        r = addToolbarButton(m, bar, text, spec);
    } else if (auto* view = qobject_cast<VELListView*>(o)) {
        r = addToListView(m, view, text, spec, role);
    } else if (auto* grid = qobject_cast<VELGrid*>(o)) {
        grid->addLine(text);
    } else if (auto* tabs = qobject_cast<VELTabStrip*>(o)) {
        tabs->bar->addTab(text);
        tabs->relayout();
    } else if (auto* status = qobject_cast<VELStatusBar*>(o)) {
        status->addPanel(text);
    } else if (auto* tree = qobject_cast<VELTreeView*>(o)) {
        // The role "絵" only registers a picture in the tree's list; no node is added.
        if (role == QStringLiteral("絵")) {
            bool reported = false;
            if (m.imageIndexFor(text, tree->images, &reported) == 0) r = failure(reported);
        } else {
            r = addTreeNode(m, tree, place, text, spec);
        }
    }
    if (r == AddResult::Added) return 0;
    // A Reported result was already shown, so only Failed raises the warning here.
    if (r == AddResult::Failed) m.engine.reportError(999, kStyleWarning);
    return -1;
}

// ---------------------------------------------------------------- removing

void removeRunTimeItem(QObject* o, int n) {
    // An index with no item or node does nothing.
    if (auto* view = qobject_cast<VELListView*>(o)) {
        if (QStandardItem* it = view->item(n)) view->removeItem(it);
    } else if (auto* tree = qobject_cast<VELTreeView*>(o)) {
        if (QTreeWidgetItem* node = tree->node(n)) tree->removeNode(node);
    }
}

// Returns false, with nothing changed, for a control type it does not clear.
bool clearRunTimeControl(ObjectModel& m, QObject* o) {
    if (auto* bar = qobject_cast<VELToolbar*>(o)) {
        bar->clearButtons();
    } else if (auto* view = qobject_cast<VELListView*>(o)) {
        view->clearItems();
        // Both lists keep only the window's icon.
        if (view->large) view->large->deleteLater();
        if (view->small) view->small->deleteLater();
        // The new lists are created with the window icon as their entry 0.
        view->large = m.newImageList(32, view);
        view->small = m.newImageList(16, view);
    } else if (auto* grid = qobject_cast<VELGrid*>(o)) {
        grid->clearCells();
    } else if (auto* tabs = qobject_cast<VELTabStrip*>(o)) {
        while (tabs->bar->count() > 0) tabs->bar->removeTab(0);
    } else if (auto* status = qobject_cast<VELStatusBar*>(o)) {
        status->clearPanels();
    } else if (auto* tree = qobject_cast<VELTreeView*>(o)) {
        // A fresh list, so that later nodes with pictures are added again.
        tree->clearNodes();
        tree->images = m.newImageList(16, tree);
    } else {
        return false;
    }
    return true;
}

}  // namespace vel
