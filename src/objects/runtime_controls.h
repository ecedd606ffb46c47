// The controls a script adds at run time beside its form's controls: list
// views, tree views and toolbars, with the image lists their pictures come
// from. They are real Qt item views and buttons; the object layer creates,
// names and watches them like every other control.
#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

class QListView;
class QTreeView;
class QToolButton;
class QStackedLayout;

namespace vel {

class Engine;

// Pictures keyed by the specification they were loaded from, so that the same
// picture is loaded once per list. Indexes count from 1.
class VELImageList : public QObject {
    Q_OBJECT
  public:
    // `side` 0 keeps each picture's own size; otherwise pictures are scaled to
    // side × side.
    VELImageList(QObject* parent, int side);
    int side;
    int count() const { return static_cast<int>(images_.size()); }
    // Adds a picture (under a key when not empty); returns its index.
    int add(const QPixmap& picture, const QString& key);
    // The index of the picture keyed so, or 0.
    int find(const QString& key) const { return keys_.value(key); }
    QPixmap image(int index) const { return images_.value(index - 1); }
    void clear();

  private:
    QList<QPixmap> images_;
    QHash<QString, int> keys_;
};

// What a run-time control needs from the object layer: raising its events
// and the engine-wide label-edit state.
struct ControlHost {
    // Runs the control's procedure for an event phrase.
    std::function<void(const QString&)> raise;
    QString* labelEditText = nullptr;
    int* labelEditCancel = nullptr;
};

// Data roles of list items and tree nodes.
enum ItemRole : int {
    kKeyRole = Qt::UserRole + 1,
    kTagRole,
    kLargeRole,    // large-icon image index
    kSmallRole,    // small-icon image index (a tree node's picture)
    kGhostRole,    // dimmed
    kCheckedRole,  // the check state last seen, to tell the user's ticks
    kSubCountRole  // how many sub-items a list item holds
};

class VELListView;

// The one model of a list view: items in rows, sub-items in the columns after
// the first; the picture follows the view (large icons in view 0).
class ListViewModel : public QStandardItemModel {
    Q_OBJECT
  public:
    explicit ListViewModel(VELListView* owner);
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    VELListView* owner_;
};

// A list view: one model shown by a QListView in views 0 to 2 (large icons,
// small icons in rows, a list) and by a QTreeView with a header in view 3.
class VELListView : public QWidget {
    Q_OBJECT
  public:
    explicit VELListView(QWidget* parent);
    ControlHost host;
    ListViewModel* model;
    QListView* list;
    QTreeView* details;
    VELImageList* large = nullptr;
    VELImageList* small = nullptr;
    int view = 0;
    int headerCount = 0;
    bool gridLines = false, autoSelect = false, hotTracking = false, flatScrollBars = false;
    bool checkBoxes = false, autoEdit = true, fullRow = false;
    bool silentTicks = false;  // set while the script itself checks items
    QHash<QString, QStandardItem*> keys;
    QHash<QString, int> columnKeys;  // header key → column (from 0)

    void setView(int v);
    QAbstractItemView* shown() const;
    int count() const { return model->rowCount(); }
    // Item n (from 1), the selected item, or the item with a key; null when none.
    QStandardItem* item(int n) const;
    QStandardItem* selected() const;
    // Adds an item with its sub-items and pictures; the key goes to the first
    // item that claims it.
    QStandardItem* addItem(const QString& text, const QStringList& subItems, int large, int small);
    void setSubItems(QStandardItem* item, const QStringList& subItems);
    // Widens the model to `needed` columns; columns no header shows stay hidden.
    void growColumns(int needed);
    QStringList texts(QStandardItem* item) const;
    void removeItem(QStandardItem* item);
    void clearItems();
    void addColumn(const QString& caption);
    void setCheckBoxes(bool on);
    void setAutoEdit(bool on);
    void setFullRow(bool on);
    void setColumnHeadersHidden(bool hidden);
    bool columnHeadersHidden() const;

  private:
    QStackedLayout* stack_;
};

// A tree view. Nodes count from 1 in the order they were added; a node's key
// is its path (the texts from the root joined by the separator).
class VELTreeView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit VELTreeView(QWidget* parent);
    ControlHost host;
    VELImageList* images = nullptr;
    QString separator = QStringLiteral("\\");
    bool autoEdit = true, hotTracking = false;
    QList<QTreeWidgetItem*> nodes;
    QHash<QString, QTreeWidgetItem*> keys;

    QTreeWidgetItem* node(int n) const {
        return n >= 1 && n <= nodes.size() ? nodes[n - 1] : nullptr;
    }
    QTreeWidgetItem* selected() const;
    int indexOf(QTreeWidgetItem* node) const { return static_cast<int>(nodes.indexOf(node)) + 1; }
    QString pathOf(QTreeWidgetItem* node) const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int image);
    void setImage(QTreeWidgetItem* node, int image);
    // Removes a node with its children; those after it are renumbered.
    void removeNode(QTreeWidgetItem* node);
    void clearNodes();
    void setAutoEdit(bool on);
    void setCheckBoxes(bool on);
    bool checkBoxes = false;
    bool silentTicks = false;  // set while the script itself checks nodes
};

// A toolbar: a row of buttons that wraps when wrapping is on and otherwise
// puts the buttons that do not fit behind an overflow button.
class VELToolbar : public QWidget {
    Q_OBJECT
  public:
    explicit VELToolbar(QWidget* parent);
    ControlHost host;
    VELImageList* images = nullptr;
    bool wrap = false, flat = false;
    int appearance = 0, textPosition = 0;
    QList<QToolButton*> buttons;
    QHash<QString, QToolButton*> keys;

    QToolButton* button(int n) const {
        return n >= 1 && n <= buttons.size() ? buttons[n - 1] : nullptr;
    }
    int indexOf(QToolButton* b) const { return static_cast<int>(buttons.indexOf(b)) + 1; }
    QToolButton* addButton(const QString& caption, int image, int style);
    void setStyleOf(QToolButton* b, int style);
    void setImage(QToolButton* b, int image);
    void removeButton(QToolButton* b);
    void clearButtons();
    void relayout();
    QSize sizeHint() const override;
    // The button that holds what does not fit, in its menu.
    QToolButton* overflowButton() const { return overflow_; }

  protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QToolButton* overflow_;
    void clicked(QToolButton* b);
};

}  // namespace vel
