// List views, tree views, toolbars and image lists as Qt widgets.
#include "objects/runtime_controls.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

namespace vel {

// ---------------------------------------------------------------- image lists

VELImageList::VELImageList(QObject* parent, int s) : QObject(parent), side(s) {}

// The picture is scaled to a side × side square when side is above zero and the size differs,
// ignoring its aspect ratio; for example, with side 16 a 32×24 picture is stored as 16×16. A null
// picture is stored as it is. The returned index is read after the append, and a key is bound to
// that same number.
int VELImageList::add(const QPixmap& picture, const QString& key) {
    QPixmap p = picture;
    if (side > 0 && !p.isNull() && p.size() != QSize(side, side))
        p = p.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    images_.append(p);
    const int index = count();
    // An empty key is not recorded, and a key that is already present keeps pointing at the first
    // image added under it.
    if (!key.isEmpty() && !keys_.contains(key)) keys_.insert(key, index);
    return index;
}

// Images and keys are cleared together, so no key is left pointing at a number that no longer
// exists.
void VELImageList::clear() {
    images_.clear();
    keys_.clear();
}

namespace {

// Label edits ask the script first and let it cancel both the opening and
// the result; grid lines are drawn here for list views that want them.
class LabelEditDelegate : public QStyledItemDelegate {
  public:
    LabelEditDelegate(QObject* parent, ControlHost* host, const bool* gridLines)
        : QStyledItemDelegate(parent), host_(host), gridLines_(gridLines) {}

    // Only the first column ever opens an editor. The cancel flag is reset to 0 before the script
    // runs, so a value left over from an earlier edit cannot block this one. A nonzero flag after
    // the event means no editor opens.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != 0) return nullptr;
        if (host_->labelEditCancel) *host_->labelEditCancel = 0;
        if (host_->raise) host_->raise(QStringLiteral("のラベル編集直前"));
        if (host_->labelEditCancel && *host_->labelEditCancel != 0) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // The editor's text is published before the "after" event so the script can read it; an editor
    // that is not a QLineEdit gives an empty text. If the script cancels, the model keeps its old
    // text.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (host_->labelEditText) *host_->labelEditText = line ? line->text() : QString();
        if (host_->labelEditCancel) *host_->labelEditCancel = 0;
        if (host_->raise) host_->raise(QStringLiteral("のラベル編集直後"));
        if (host_->labelEditCancel && *host_->labelEditCancel != 0) return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // The grid line is drawn after the normal painting so it stays on top. The rect is shrunk by
    // one pixel on the right and bottom so the outline stays inside the cell. A null flag pointer,
    // as the tree view passes, means no grid is drawn.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (gridLines_ && *gridLines_) {
            painter->save();
            painter->setPen(QColor(0xC0, 0xC0, 0xC0));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

  private:
    // The host is only pointed to, not owned. Its raise function and its edit fields are read
    // again at every edit, so changes to them take effect at once.
    ControlHost* host_;
    const bool* gridLines_;
};

// Editing opens on a click on an item that is already selected or on the platform's edit key, but
// not on a double-click.
const QAbstractItemView::EditTriggers kAutoEdit =
    QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed;

}  // namespace

// ---------------------------------------------------------------- list views

ListViewModel::ListViewModel(VELListView* owner) : QStandardItemModel(owner), owner_(owner) {}

// The icon is looked up at each query rather than stored. View 0 reads the large image list with
// the number in kLargeRole, and every other view reads the small list with kSmallRole. A missing
// list, a number of 0 or below, or a null image gives no icon. Because of this, switching views
// only needs a repaint.
QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DecorationRole && index.column() == 0) {
        const bool big = owner_->view == 0;
        VELImageList* images = big ? owner_->large : owner_->small;
        const int n = QStandardItemModel::data(index, big ? kLargeRole : kSmallRole).toInt();
        if (!images || n <= 0) return QVariant();
        const QPixmap p = images->image(n);
        return p.isNull() ? QVariant() : QVariant(p);
    }
    return QStandardItemModel::data(index, role);
}

// Sub-item columns are never editable, whatever their items allow.
Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QStandardItemModel::flags(index);
    if (index.column() != 0) f &= ~Qt::ItemIsEditable;
    return f;
}

// Both views share one model. A QStackedLayout shows one of them at a time. Each view gets its own
// delegate, parented to it, that points at this control's host and gridLines fields.
VELListView::VELListView(QWidget* parent) : QWidget(parent) {
    model = new ListViewModel(this);
    list = new QListView(this);
    details = new QTreeView(this);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(details)}) {
        v->setModel(model);
        v->setItemDelegate(new LabelEditDelegate(v, &host, &gridLines));
        v->setEditTriggers(kAutoEdit);
        v->setFrameShape(QFrame::NoFrame);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    details->setRootIsDecorated(false);
    details->setItemsExpandable(false);
    details->setAllColumnsShowFocus(false);
    details->setSelectionBehavior(QAbstractItemView::SelectItems);
    details->header()->setSectionsMovable(false);
    details->header()->setSectionsClickable(true);
    // Both views follow one selection, so switching views keeps it.
    details->setSelectionModel(list->selectionModel());
    // Zero margins let the shown view fill the whole control.
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(list);
    stack_->addWidget(details);
    // With autoSelect on, the item under the pointer becomes current. In the details view the
    // index is moved to column 0, so the item itself is current rather than one of its sub-item
    // cells.
    connect(list, &QAbstractItemView::entered, this, [this](const QModelIndex& i) {
        if (autoSelect) list->setCurrentIndex(i);
    });
    connect(details, &QAbstractItemView::entered, this, [this](const QModelIndex& i) {
        if (autoSelect) details->setCurrentIndex(i.siblingAtColumn(0));
    });
    // The control starts in view 0, the large-icon mode.
    setView(0);
    resize(200, 150);
}

// View 3 shows the details tree and leaves the list's settings as they were. Views 0, 1 and 2
// reconfigure the list: 0 is icon mode with 32-pixel icons, a 76×60 grid and word wrap; 1 flows
// left to right; 2 flows top to bottom. Any other number is set up the same as 1. Both branches
// force a repaint or a new layout because the icons depend on the view.
void VELListView::setView(int v) {
    view = v;
    if (v == 3) {
        stack_->setCurrentWidget(details);
        details->setIconSize(QSize(16, 16));
        details->viewport()->update();
        return;
    }
    stack_->setCurrentWidget(list);
    list->setViewMode(v == 0 ? QListView::IconMode : QListView::ListMode);
    list->setIconSize(v == 0 ? QSize(32, 32) : QSize(16, 16));
    list->setFlow(v == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setGridSize(v == 0 ? QSize(76, 60) : QSize());
    list->setWordWrap(v == 0);
    list->doItemsLayout();
}

// Only view 3 answers with the details tree.
QAbstractItemView* VELListView::shown() const {
    return view == 3 ? static_cast<QAbstractItemView*>(details)
                     : static_cast<QAbstractItemView*>(list);
}

// Numbers are 1-based, so n = 1 is row 0; 0 or a number past the last row gives null.
QStandardItem* VELListView::item(int n) const {
    return n >= 1 && n <= model->rowCount() ? model->item(n - 1) : nullptr;
}

// The list's selection model is shared with the details view, so this works in either view. Only
// the row of the first selected index is used, so with full-row selection any column gives the
// same item.
QStandardItem* VELListView::selected() const {
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return nullptr;
    return model->item(rows.first().row());
}

// The image numbers are kept in item roles and resolved later by ListViewModel::data. Only the
// first item with a given text gets the key and kKeyRole, so later duplicates can be found only by
// their number.
QStandardItem* VELListView::addItem(const QString& text, const QStringList& subItems, int large,
                                    int small) {
    auto* it = new QStandardItem(text);
    it->setData(large, kLargeRole);
    it->setData(small, kSmallRole);
    if (checkBoxes) {
        it->setCheckable(true);
        it->setCheckState(Qt::Unchecked);
    }
    it->setData(0, kCheckedRole);
    it->setData(static_cast<int>(subItems.size()), kSubCountRole);
    if (!keys.contains(text)) {
        keys.insert(text, it);
        it->setData(text, kKeyRole);
    }
    // The whole row goes in at once: one insertion for the views to follow.
    growColumns(static_cast<int>(subItems.size()) + 1);
    // The first item leads the row and each sub-item follows it in column order.
    QList<QStandardItem*> row{it};
    row.reserve(subItems.size() + 1);
    for (const QString& sub : subItems) row << new QStandardItem(sub);
    model->appendRow(row);
    return it;
}

// Columns past the headers are hidden in the details view. For example, with two headers and two
// columns, needing four hides columns 2 and 3. Including 1 in the max keeps column 0 visible when
// there are no headers, and including had leaves the existing columns as they are.
void VELListView::growColumns(int needed) {
    if (model->columnCount() >= needed) return;
    const int had = model->columnCount();
    model->setColumnCount(needed);
    for (int c = std::max({headerCount, 1, had}); c < needed; ++c)
        details->setColumnHidden(c, true);
}

// Sub-items go to the columns after the first, as many as there are; the
// model grows to hold them whether or not a header shows them.
void VELListView::setSubItems(QStandardItem* it, const QStringList& subItems) {
    const int row = it->row();
    growColumns(static_cast<int>(subItems.size()) + 1);
    // The loop runs over every column, not only the new ones. Cells beyond the new count are
    // deleted, so shorter lists clear trailing columns; for example, 3 columns and 1 sub-item sets
    // column 1 and empties column 2. New cells copy the item's colour and font.
    for (int c = 1; c < model->columnCount(); ++c) {
        if (c <= subItems.size()) {
            auto* sub = new QStandardItem(subItems[c - 1]);
            sub->setData(it->data(Qt::ForegroundRole), Qt::ForegroundRole);
            sub->setData(it->data(Qt::FontRole), Qt::FontRole);
            model->setItem(row, c, sub);
        } else if (model->item(row, c)) {
            delete model->takeItem(row, c);
        }
    }
    // The stored count is what texts() reads, so the cells that were emptied are not reported.
    it->setData(static_cast<int>(subItems.size()), kSubCountRole);
}

// Returns the item's text followed by exactly the stored number of sub-items; a missing cell gives
// an empty string.
QStringList VELListView::texts(QStandardItem* it) const {
    QStringList out{it->text()};
    const int row = it->row();
    const int n = it->data(kSubCountRole).toInt();
    for (int c = 1; c <= n; ++c) {
        QStandardItem* sub = model->item(row, c);
        out << (sub ? sub->text() : QString());
    }
    return out;
}

// The key is dropped only while it still maps to this item, so removing a duplicate never takes a
// key from another item.
void VELListView::removeItem(QStandardItem* it) {
    const QString key = it->data(kKeyRole).toString();
    if (!key.isEmpty() && keys.value(key) == it) keys.remove(key);
    model->removeRow(it->row());
}

// Headers, column keys and the column count are kept; only the rows and the item keys go.
void VELListView::clearItems() {
    keys.clear();
    model->removeRows(0, model->rowCount());
}

// A column that growColumns had hidden is shown again once it gets a header. Among duplicate
// captions, the first one keeps the key.
void VELListView::addColumn(const QString& caption) {
    const int column = headerCount++;
    if (model->columnCount() < headerCount) model->setColumnCount(headerCount);
    model->setHorizontalHeaderItem(column, new QStandardItem(caption));
    details->setColumnHidden(column, false);
    if (!columnKeys.contains(caption)) columnKeys.insert(caption, column);
}

// Turning boxes off removes the check-state data so no box is drawn. Turning them on again then
// gives every item a fresh unchecked box.
void VELListView::setCheckBoxes(bool on) {
    checkBoxes = on;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStandardItem* it = model->item(r);
        it->setCheckable(on);
        if (on && !it->data(Qt::CheckStateRole).isValid()) it->setCheckState(Qt::Unchecked);
        if (!on) it->setData(QVariant(), Qt::CheckStateRole);
    }
}

// Both views must change together, since either one can be on screen.
void VELListView::setAutoEdit(bool on) {
    autoEdit = on;
    list->setEditTriggers(on ? kAutoEdit : QAbstractItemView::NoEditTriggers);
    details->setEditTriggers(on ? kAutoEdit : QAbstractItemView::NoEditTriggers);
}

// Full-row selection only concerns the details view; the list has no columns.
void VELListView::setFullRow(bool on) {
    fullRow = on;
    details->setSelectionBehavior(on ? QAbstractItemView::SelectRows
                                     : QAbstractItemView::SelectItems);
    details->setAllColumnsShowFocus(on);
}

void VELListView::setColumnHeadersHidden(bool hidden) {
    details->setHeaderHidden(hidden);
}

bool VELListView::columnHeadersHidden() const {
    return details->isHeaderHidden();
}

// ---------------------------------------------------------------- tree views

VELTreeView::VELTreeView(QWidget* parent) : QTreeWidget(parent) {
    // A single column with a hidden header. The delegate gets no grid flag, so tree nodes never
    // draw grid lines.
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(9);
    setIconSize(QSize(16, 16));
    setItemDelegate(new LabelEditDelegate(this, &host, nullptr));
    setEditTriggers(kAutoEdit);
    setSelectionMode(QAbstractItemView::SingleSelection);
    resize(150, 150);
}

// Single selection means the first selected item is the only one.
QTreeWidgetItem* VELTreeView::selected() const {
    const QList<QTreeWidgetItem*> s = selectedItems();
    return s.isEmpty() ? nullptr : s.first();
}

// The texts are joined from the root down; for example, with separator "/", a node "B" under "A"
// gives "A/B".
QString VELTreeView::pathOf(QTreeWidgetItem* n) const {
    QStringList parts;
    for (QTreeWidgetItem* p = n; p; p = p->parent()) parts.prepend(p->text(0));
    return parts.join(separator);
}

// The key is the node's full path, so equal texts under different parents each get a key; a node
// whose path already exists gets none. The nodes list is what setCheckBoxes and removeNode walk.
QTreeWidgetItem* VELTreeView::addNode(QTreeWidgetItem* parent, const QString& text, int image) {
    auto* n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    n->setFlags(n->flags() | Qt::ItemIsEditable);
    n->setText(0, text);
    if (checkBoxes) n->setCheckState(0, Qt::Unchecked);
    setImage(n, image);
    nodes.append(n);
    const QString key = pathOf(n);
    if (!keys.contains(key)) {
        keys.insert(key, n);
        n->setData(0, kKeyRole, key);
    }
    return n;
}

// The number is stored even when no image list is set. An icon appears only when the list holds an
// image at that number.
void VELTreeView::setImage(QTreeWidgetItem* n, int image) {
    n->setData(0, kSmallRole, image);
    const QPixmap p = images && image > 0 ? images->image(image) : QPixmap();
    n->setIcon(0, p.isNull() ? QIcon() : QIcon(p));
}

// The subtree is collected breadth-first into a list that grows while the index loop walks it.
// Keys and nodes entries for every collected node are dropped before deleting n, which also
// deletes its children.
void VELTreeView::removeNode(QTreeWidgetItem* n) {
    QList<QTreeWidgetItem*> gone{n};
    for (int i = 0; i < gone.size(); ++i)
        for (int c = 0; c < gone[i]->childCount(); ++c) gone << gone[i]->child(c);
    for (QTreeWidgetItem* g : gone) {
        const QString key = g->data(0, kKeyRole).toString();
        if (!key.isEmpty() && keys.value(key) == g) keys.remove(key);
    }
    const QSet<QTreeWidgetItem*> set(gone.begin(), gone.end());
    nodes.removeIf([&](QTreeWidgetItem* x) { return set.contains(x); });
    delete n;
}

// The nodes and keys must be emptied along with the items, or they would point at deleted nodes.
void VELTreeView::clearNodes() {
    nodes.clear();
    keys.clear();
    clear();
}

void VELTreeView::setAutoEdit(bool on) {
    autoEdit = on;
    setEditTriggers(on ? kAutoEdit : QAbstractItemView::NoEditTriggers);
}

// Works over the nodes list, so nodes at every depth are reached, not only top-level ones.
void VELTreeView::setCheckBoxes(bool on) {
    checkBoxes = on;
    for (QTreeWidgetItem* n : nodes) {
        if (on && !n->data(0, Qt::CheckStateRole).isValid()) n->setCheckState(0, Qt::Unchecked);
        if (!on) n->setData(0, Qt::CheckStateRole, QVariant());
    }
}

// ---------------------------------------------------------------- toolbars

VELToolbar::VELToolbar(QWidget* parent) : QWidget(parent) {
    // The "»" button opens a menu of buttons that do not fit. It stays hidden until relayout finds
    // there is overflow.
    overflow_ = new QToolButton(this);
    overflow_->setText(QStringLiteral("»"));
    overflow_->setPopupMode(QToolButton::InstantPopup);
    overflow_->setMenu(new QMenu(overflow_));
    overflow_->setAutoRaise(true);
    overflow_->hide();
    // Watching the parent lets eventFilter follow its resizes when docked.
    if (parent) parent->installEventFilter(this);
    setAutoFillBackground(true);
    resize(parent ? parent->width() : 200, 30);
}

// setImage runs after the style and chooses the final button style, so the style set just before
// it is only a default. Only the first button with a given non-empty caption gets the key. The
// layout is rebuilt for every button added.
QToolButton* VELToolbar::addButton(const QString& caption, int image, int style) {
    auto* b = new QToolButton(this);
    b->setText(caption);
    b->setAutoRaise(flat);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setStyleOf(b, style);
    setImage(b, image);
    connect(b, &QToolButton::clicked, this, [this, b] { clicked(b); });
    buttons.append(b);
    if (!caption.isEmpty() && !keys.contains(caption)) {
        keys.insert(caption, b);
        b->setProperty("velKey", caption);
    }
    b->show();
    relayout();
    return b;
}

// Styles 1 and 2 can stay down, and styles 3 and 4 are 8-pixel spacers that stay disabled. The
// velDisabled property keeps a button the script disabled from being enabled again by a style
// change.
void VELToolbar::setStyleOf(QToolButton* b, int style) {
    b->setProperty("velStyle", style);
    b->setCheckable(style == 1 || style == 2);
    const bool spacer = style == 3 || style == 4;
    b->setEnabled(!spacer && !b->property("velDisabled").toBool());
    b->setFixedWidth(spacer ? 8 : QWIDGETSIZE_MAX);
    if (spacer) b->setMinimumWidth(8);
    b->setAutoRaise(spacer || flat);
    relayout();
}

// The text position applies only when there is both an image and a caption: no image gives text
// only, and no caption gives icon only. The icon keeps the pixmap's size.
void VELToolbar::setImage(QToolButton* b, int image) {
    b->setProperty("velImage", image);
    const QPixmap p = images && image > 0 ? images->image(image) : QPixmap();
    b->setIcon(p.isNull() ? QIcon() : QIcon(p));
    if (!p.isNull()) b->setIconSize(p.size());
    b->setToolButtonStyle(p.isNull()            ? Qt::ToolButtonTextOnly
                          : b->text().isEmpty() ? Qt::ToolButtonIconOnly
                          : textPosition == 1   ? Qt::ToolButtonTextBesideIcon
                                                : Qt::ToolButtonTextUnderIcon);
    relayout();
}

// As with list items, the key goes only while it still names this button.
void VELToolbar::removeButton(QToolButton* b) {
    const QString key = b->property("velKey").toString();
    if (!key.isEmpty() && keys.value(key) == b) keys.remove(key);
    buttons.removeAll(b);
    delete b;
    relayout();
}

void VELToolbar::clearButtons() {
    keys.clear();
    qDeleteAll(buttons);
    buttons.clear();
    relayout();
}

// Style 1 toggles on its own; style 2 buttons next to each other form a group
// of which one stays down.
void VELToolbar::clicked(QToolButton* b) {
    // i serves as the position in buttons, and the phrase carries i + 1, the value indexOf
    // returned; 3 gives "の3番目のボタンをクリック". A style-2 button is set down again after its own toggle,
    // so clicking it twice leaves it down. The neighbour scans stop at the first button of another
    // style, which ends the group.
    const int i = indexOf(b) - 1;
    if (b->property("velStyle").toInt() == 2) {
        b->setChecked(true);
        for (int j = i - 1; j >= 0 && buttons[j]->property("velStyle").toInt() == 2; --j)
            buttons[j]->setChecked(false);
        for (int j = i + 1; j < buttons.size() && buttons[j]->property("velStyle").toInt() == 2;
             ++j)
            buttons[j]->setChecked(false);
    }
    if (host.raise)
        host.raise(QStringLiteral("の") + QString::number(i + 1) +
                   QStringLiteral("番目のボタンをクリック"));
}

// Places the buttons in rows: with wrapping a button that does not fit starts
// a new row; without it the rest go behind the overflow button.
void VELToolbar::relayout() {
    // For example, take width 100 with no wrapping: avail is 98 and the overflow button is 20
    // wide. With three buttons 40 wide, the first is placed at x = 2, since 2+40+20 ≤ 98. The
    // second needs 102, so it and every later button are hidden and listed in the menu. The last
    // button reserves no room for the overflow button. The x > margin test always places the first
    // button of a row, even when it is too wide. The menu is rebuilt each pass. Its actions click
    // the hidden buttons, so clicked() still raises the event. Spacers are left out of the menu.
    const int margin = 2;
    int x = margin, y = margin, rowHeight = 0;
    const int avail = std::max(width(), 1) - margin;
    const int overflowWidth = overflow_->sizeHint().width();
    QMenu* menu = overflow_->menu();
    menu->clear();
    bool overflowing = false;
    for (QToolButton* b : buttons) {
        const QSize s(b->property("velStyle").toInt() >= 3 ? 8 : b->sizeHint().width(),
                      b->sizeHint().height());
        if (wrap && x > margin && x + s.width() > avail) {
            x = margin;
            y += rowHeight;
            rowHeight = 0;
        }
        const bool last = b == buttons.last();
        const int reserve = last ? 0 : overflowWidth;
        if (!wrap && (overflowing || x + s.width() + reserve > avail) && x > margin) {
            overflowing = true;
            b->hide();
            if (b->property("velStyle").toInt() < 3) {
                QAction* a = menu->addAction(b->icon(), b->text());
                connect(a, &QAction::triggered, b, &QToolButton::click);
            }
            continue;
        }
        b->setGeometry(x, y, s.width(), s.height());
        b->show();
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
    overflow_->setVisible(overflowing);
    if (overflowing) {
        overflow_->setGeometry(avail - overflowWidth, margin, overflowWidth,
                               std::max(rowHeight, overflow_->sizeHint().height()));
        overflow_->raise();
    }
    // The height grows to hold every row, at least 22 pixels each. The resize calls relayout once
    // more, and that pass finds the same height and stops.
    const int needed = y + std::max(rowHeight, 22) + margin;
    if (height() != needed) resize(width(), needed);
}

// Reporting the current size keeps layouts from resizing the toolbar themselves.
QSize VELToolbar::sizeHint() const {
    return QSize(width(), height());
}

void VELToolbar::resizeEvent(QResizeEvent*) {
    relayout();
}

// Docked, the toolbar follows its container's width.
bool VELToolbar::eventFilter(QObject* watched, QEvent* event) {
    // velAlign 1 keeps the toolbar across the top of its container and 2 keeps it across the
    // bottom. Other values leave it where it is. The event is always passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        QWidget* area = parentWidget();
        switch (property("velAlign").toInt()) {
            case 1:
                setGeometry(0, 0, area->width(), height());
                break;
            case 2:
                setGeometry(0, area->height() - height(), area->width(), height());
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vel
