// Events of list views, trees and toolbars beyond the mouse, keys and drops
// that every control reports: header clicks, ticks, expanding and collapsing.
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTreeView>

#include "objects/objects.h"
#include "objects/runtime_bars.h"
#include "objects/runtime_controls.h"
#include "objects/runtime_grid.h"

namespace vel {

namespace {

// The inner views of a list view report as the list view itself.
void forwardInner(QWidget* inner, QObject* control, QObject* filter) {
    // The filter is this window; mouse tracking lets moves with no button pressed reach it,
    // WA_NoMousePropagation keeps unhandled mouse events from also reaching the parent, and the
    // velControlOf property records which control the inner widget belongs to.
    inner->installEventFilter(filter);
    inner->setMouseTracking(true);
    inner->setAttribute(Qt::WA_NoMousePropagation);
    inner->setProperty("velControlOf", QVariant::fromValue(control));
}

// A tick by the user (or by a click) differs from the state last seen.
bool tickChanged(QVariant seen, bool now) {
    // An invalid QVariant reads as false, so the first tick of an item never seen before counts as
    // a change (seen false, now true).
    return seen.toBool() != now;
}

}  // namespace

void VELWindow::connectRunTime(QObject* control) {
    if (auto* v = qobject_cast<VELListView*>(control)) {
        // Both inner views are wired because setView switches between them, and each viewport too,
        // since an item view gets its mouse events there.
        for (QAbstractItemView* inner : {static_cast<QAbstractItemView*>(v->list),
                                         static_cast<QAbstractItemView*>(v->details)}) {
            forwardInner(inner, control, this);
            forwardInner(inner->viewport(), control, this);
        }
        // Only the details view has a header; the phrase carries the clicked column's caption.
        connect(v->details->header(), &QHeaderView::sectionClicked, this, [this, v](int column) {
            const QString caption = v->model->headerData(column, Qt::Horizontal).toString();
            raiseEvent(v, QStringLiteral("の項目") + caption + QStringLiteral("をクリック"));
        });
        connect(v->model, &QStandardItemModel::itemChanged, this, [this, v](QStandardItem* it) {
            // itemChanged fires on every data change, text included, so only a tick on a checkable
            // first-column item outside a scripted tick goes on.
            if (v->silentTicks || it->column() != 0 || !it->isCheckable()) return;
            const bool now = it->checkState() == Qt::Checked;
            if (!tickChanged(it->data(kCheckedRole), now)) return;
            // Storing the state fires itemChanged again, but that pass finds no difference and
            // stops, so one tick raises one event.
            it->setData(now, kCheckedRole);
            raiseEvent(v, QStringLiteral("をチェック"));
        });
    } else if (auto* g = qobject_cast<VELGrid*>(control)) {
        // The cell left is told of while it is still current.
        connect(g, &VELGrid::cellLeaving, this,
                [this, g] { raiseEvent(g, QStringLiteral("のセルを移動前")); });
        connect(g, &QTableWidget::currentCellChanged, this,
                [this, g] { raiseEvent(g, QStringLiteral("のセルを移動")); });
        connect(g, &QTableWidget::itemSelectionChanged, this,
                [this, g] { raiseEvent(g, QStringLiteral("が変化")); });
        connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, g] { raiseEvent(g, QStringLiteral("を移動")); });
    } else if (auto* s = qobject_cast<QSlider*>(control)) {
        // Both phrases are raised, in this order, for every value change, one made by setValue
        // included.
        connect(s, &QSlider::valueChanged, this, [this, s] {
            raiseEvent(s, QStringLiteral("が変化"));
            raiseEvent(s, QStringLiteral("が変化した"));
        });
        connect(s, &QSlider::sliderMoved, this,
                [this, s] { raiseEvent(s, QStringLiteral("を移動")); });
    } else if (auto* tabs = qobject_cast<VELTabStrip*>(control)) {
        forwardInner(tabs->bar, control, this);
        connect(tabs->bar, &QTabBar::tabBarClicked, this, [this, tabs](int i) {
            // tabBarClicked gives -1 for a click off every tab; the phrase counts tabs from 1.
            if (i >= 0)
                raiseEvent(tabs, QStringLiteral("の") + QString::number(i + 1) +
                                     QStringLiteral("番目のタブをクリック"));
        });
    } else if (auto* t = qobject_cast<VELTreeView*>(control)) {
        t->viewport()->setAttribute(Qt::WA_NoMousePropagation);
        connect(t, &QTreeWidget::itemChanged, this, [this, t](QTreeWidgetItem* n, int) {
            // A node with no check box has no CheckStateRole data; storing kCheckedRole refires
            // itemChanged, which the comparison then ends.
            if (t->silentTicks || !n->data(0, Qt::CheckStateRole).isValid()) return;
            const bool now = n->checkState(0) == Qt::Checked;
            if (!tickChanged(n->data(0, kCheckedRole), now)) return;
            n->setData(0, kCheckedRole, now);
            raiseEvent(t, QStringLiteral("をチェック"));
        });
        connect(t, &QTreeWidget::itemExpanded, this,
                [this, t] { raiseEvent(t, QStringLiteral("を展開")); });
        connect(t, &QTreeWidget::itemCollapsed, this,
                [this, t] { raiseEvent(t, QStringLiteral("を折りたたむ")); });
    }
}

}  // namespace vel
