// The property words of list views, tree views and toolbars, and of the items
// inside them («リストビュー１の２番目の内容», «ツリービュー１の選択の展開»,
// «ツールバー１の「保存」の有効», «リストビュー１の１番目の見出しの幅»).
#include <QHeaderView>
#include <QListView>
#include <QToolButton>
#include <QTreeView>

#include "objects/adding.h"
#include "objects/runtime_bars.h"
#include "objects/runtime_browser.h"
#include "objects/runtime_controls.h"
#include "objects/runtime_grid.h"

namespace vel {

namespace {

// Gives a boolean as the digit text "1" or "0"; truth below gives "True" or "False" instead, and
// each getter picks one of the two forms per word.
QString flag(bool b) {
    return QString::fromLatin1(b ? "1" : "0");
}
QString truth(bool b) {
    return QString::fromLatin1(b ? "True" : "False");
}

// A word's position in this list is the number stored in v->view and passed to setView, so the
// order must stay as it is; listViewGet maps back with value(), which gives an empty string for an
// index outside 0..3.
const QStringList& viewWords() {
    static const QStringList w = {QStringLiteral("大きいアイコン"),
                                  QStringLiteral("小さいアイコン"), QStringLiteral("一覧"),
                                  QStringLiteral("詳細")};
    return w;
}
// The index of a word here is what toolbarSet stores in the "velAlign" property; only indices 1
// and 2 move the bar, and toolbarGet reads the word back by the same index.
const QStringList& dockWords() {
    static const QStringList w = {QStringLiteral("なし"), QStringLiteral("上側"),
                                  QStringLiteral("下側"), QStringLiteral("左側"),
                                  QStringLiteral("右側")};
    return w;
}
// Indices 0..2 of this list run parallel to the flags array in columnSet, so the two orders have
// to match.
const QStringList& alignWords() {
    static const QStringList w = {QStringLiteral("左"), QStringLiteral("右"),
                                  QStringLiteral("中央")};
    return w;
}

// A word of a list, or else the number.
int wordOrNumber(const QStringList& words, const QString& value, double number) {
    // indexOf gives -1 for a value not in the list, which makes the number win: with alignWords,
    // "右" gives 1, while a value such as "5" gives toInt32(number). The result is not
    // range-checked here; callers clamp it.
    const int i = static_cast<int>(words.indexOf(value));
    return i >= 0 ? i : toInt32(number);
}

// What an item phrase selects: by number ("番目"), the selected item, or a key.
struct Selector {
    // Key is the default, so any text that neither ends in 番目 nor equals 選択 exactly is evaluated
    // as a key.
    enum { Number, Selected, Key } how = Key;
    int number = 0;
    QString key;
    QString shown;  // what error 108 names
};

// Turns the text before の into a Selector; only one of number or key is filled in, matching how,
// and shown always holds the text used by error 108.
Selector readSelector(Engine& e, const QString& text) {
    Selector s;
    if (text.endsWith(QStringLiteral("番目"))) {
        s.how = Selector::Number;
        // chopped(2) removes the two characters 番目 and the rest is evaluated as a number, so "３番目"
        // selects by 3; the qint16 cast narrows the result to 16 bits before it is stored.
        s.number = static_cast<qint16>(toInt32(e.evaluateNumber(text.chopped(2))));
        s.shown = QString::number(s.number);
    } else if (text == QStringLiteral("選択")) {
        s.how = Selector::Selected;
        s.shown = text;
    } else {
        s.key = e.evaluateValue(text);
        s.shown = s.key;
    }
    return s;
}

// Generic over the item type so list views, tree views and toolbars share one selection rule: the
// lambdas supply each kind's own by-number and selected lookups, and a key missing from the hash
// gives a null pointer, which item() reports as error 108.
template <class Item, class Selected, class Find>
Item* pick(const Selector& s, Selected selected, Find byNumber, const QHash<QString, Item*>& keys) {
    switch (s.how) {
        case Selector::Number:
            return byNumber(s.number);
        case Selector::Selected:
            return selected();
        default:
            return keys.value(s.key);
    }
}

// Takes the raw, unevaluated text so that the engine's colour parser sees the property value as it
// was written.
QColor colourFrom(Engine& e, const QString& raw) {
    return qtColour(e.parseColour(raw));
}

// Sets the list item's and its sub-items' data of one role.
void setRowData(VELListView* v, QStandardItem* it, const QVariant& value, int role) {
    // Applies the role to every existing cell of the item's row, so a three-column list sets cells
    // (row,0), (row,1) and (row,2); a column with no cell in that row is skipped, and the viewport
    // is repainted afterwards.
    const int row = it->row();
    for (int c = 0; c < v->model->columnCount(); ++c)
        if (QStandardItem* cell = v->model->item(row, c)) cell->setData(value, role);
    v->shown()->viewport()->update();
}

// Both the ideographic comma and the full-width comma become ASCII commas before splitting, and
// each part is unescaped only after the split. An empty text still yields one empty part, so
// callers can take the first part safely.
QStringList splitAll(const QString& raw) {
    QString text = raw;
    text.replace(u'、', u',');
    text.replace(u'，', u',');
    QStringList parts = text.split(u',');
    for (QString& p : parts) p = unescapeSeparators(p);
    return parts;
}

// Checks an item or node without raising the user's tick event.
void setItemChecked(VELListView* v, QStandardItem* it, bool on) {
    // The flag is raised before setCheckable and setCheckState and dropped after them, so any
    // change they cause happens while silentTicks is true; kCheckedRole keeps the state alongside
    // the check mark.
    v->silentTicks = true;
    it->setCheckable(true);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    it->setData(on, kCheckedRole);
    v->silentTicks = false;
}
// Same as setItemChecked for a tree node, but only column 0 carries the check state and
// kCheckedRole.
void setNodeChecked(VELTreeView* t, QTreeWidgetItem* n, bool on) {
    t->silentTicks = true;
    n->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    n->setData(0, kCheckedRole, on);
    t->silentTicks = false;
}

}  // namespace

// Item words of a list view, column words, node words and button words: each
// handler gives nullopt for a word it does not know.
struct RunTimeProperties {
    // Built afresh by runTimeGet and runTimeSet on each call; it keeps no state of its own beyond
    // these two references.
    ObjectModel& m;
    Engine& e;

    // ---------------------------------------------------------- list items
    std::optional<QString> itemGet(VELListView* v, QStandardItem* it, const QString& w) {
        if (w == QStringLiteral("内容")) return it->text();
        if (w == QStringLiteral("チェック")) return flag(it->checkState() == Qt::Checked);
        if (w == QStringLiteral("番号")) return QString::number(it->row() + 1);
        if (w == QStringLiteral("大きいアイコン")) return it->data(kLargeRole).toString();
        if (w == QStringLiteral("小さいアイコン")) return it->data(kSmallRole).toString();
        if (w == QStringLiteral("太字")) return truth(it->font().bold());
        // When the item has no foreground of its own, the view's palette text colour is reported,
        // so an unstyled item still gives a colour number.
        if (w == QStringLiteral("色"))
            return QString::number(velColour(it->data(Qt::ForegroundRole).isValid()
                                                 ? it->foreground().color()
                                                 : v->palette().color(QPalette::Text)));
        if (w == QStringLiteral("隠し表示")) return truth(it->data(kGhostRole).toBool());
        if (w == QStringLiteral("ヒント")) return it->toolTip();
        if (w == QStringLiteral("情報")) return it->data(kTagRole).toString();
        // The item's text and its sub-items' texts joined by commas, the same shape that 全内容
        // accepts on set.
        if (w == QStringLiteral("全内容")) return v->texts(it).join(u',');
        return std::nullopt;
    }

    // raw is used only for 色, value for text words and number for on/off words; false means the
    // word is unknown here.
    bool itemSet(VELListView* v, QStandardItem* it, const QString& w, const QString& raw,
                 const QString& value, double number) {
        if (w == QStringLiteral("内容")) {
            it->setText(value);
        } else if (w == QStringLiteral("チェック")) {
            // Unlike 太字 and 隠し表示, which test number != 0, the check state is read from the value
            // text through readTruthValue.
            setItemChecked(v, it, readTruthValue(value));
        } else if (w == QStringLiteral("大きいアイコン") || w == QStringLiteral("小さいアイコン")) {
            const bool big = w == QStringLiteral("大きいアイコン");
            // A reference to the pointer, so an image list created on first use (32 for large, 16
            // for small) is stored back into v->large or v->small.
            VELImageList*& list = big ? v->large : v->small;
            if (!list) list = m.newImageList(big ? 32 : 16, v);
            it->setData(m.imageIndexFor(value, list, nullptr), big ? kLargeRole : kSmallRole);
            v->shown()->viewport()->update();
        } else if (w == QStringLiteral("太字")) {
            // Starts from the view's font, not the item's, and is applied to the whole row, so
            // other font changes on the row's cells are replaced.
            QFont f = v->font();
            f.setBold(number != 0);
            setRowData(v, it, f, Qt::FontRole);
        } else if (w == QStringLiteral("色")) {
            setRowData(v, it, QBrush(colourFrom(e, raw)), Qt::ForegroundRole);
        } else if (w == QStringLiteral("隠し表示")) {
            // kGhostRole keeps the flag for itemGet; the row turns grey when on, and an empty
            // QVariant clears the foreground when off, which also removes any colour set earlier
            // with 色.
            it->setData(number != 0, kGhostRole);
            setRowData(v, it, number != 0 ? QVariant(QBrush(Qt::gray)) : QVariant(),
                       Qt::ForegroundRole);
        } else if (w == QStringLiteral("ヒント")) {
            it->setToolTip(value);
        } else if (w == QStringLiteral("情報")) {
            it->setData(value, kTagRole);
        } else if (w == QStringLiteral("全内容")) {
            // For "a、b,c" the parts are a, b and c: a becomes the item's text and b, c are passed
            // on as its sub-items.
            QStringList parts = splitAll(value);
            it->setText(parts.takeFirst());
            v->setSubItems(it, parts);
        } else {
            return false;
        }
        return true;
    }

    // ---------------------------------------------------------- columns
    std::optional<QString> columnGet(VELListView* v, int c, const QString& w) {
        // c is the logical column; 順番 and 表示項目 both report its one-based visual position, which
        // changes when sections are moved.
        QHeaderView* h = v->details->header();
        if (w == QStringLiteral("順番") || w == QStringLiteral("表示項目"))
            return QString::number(h->visualIndex(c) + 1);
        if (w == QStringLiteral("内容")) return v->model->headerData(c, Qt::Horizontal).toString();
        if (w == QStringLiteral("幅")) return QString::number(h->sectionSize(c));
        if (w == QStringLiteral("表示位置")) {
            // kTagRole on the header holds the alignment index set by columnSet; a column never
            // set reads as 0 and so as 左, and an index outside 0..2 gives an empty string.
            const int a = v->model->headerData(c, Qt::Horizontal, kTagRole).toInt();
            return alignWords().value(a);
        }
        return std::nullopt;
    }

    bool columnSet(VELListView* v, int c, const QString& w, const QString& value, double n) {
        QHeaderView* h = v->details->header();
        if (w == QStringLiteral("順番")) {
            // The one-based order is clamped to the header count: with three columns, 5 becomes 2
            // and 0 becomes 0; moveSection works on visual indices, hence visualIndex(c) for the
            // source.
            const int to = std::clamp(toInt32(n) - 1, 0, v->headerCount - 1);
            h->moveSection(h->visualIndex(c), to);
        } else if (w == QStringLiteral("内容")) {
            v->model->setHeaderData(c, Qt::Horizontal, value);
        } else if (w == QStringLiteral("幅")) {
            // Negative widths are raised to 0.
            h->resizeSection(c, std::max(0, toInt32(n)));
        } else if (w == QStringLiteral("表示位置")) {
            // The index is stored for columnGet, the header gets the alignment, and each cell that
            // exists now in column c is aligned too; vertical centring is always added.
            const int a = std::clamp(wordOrNumber(alignWords(), value, n), 0, 2);
            static const Qt::Alignment flags[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
            v->model->setHeaderData(c, Qt::Horizontal, a, kTagRole);
            v->model->setHeaderData(c, Qt::Horizontal, int(flags[a] | Qt::AlignVCenter),
                                    Qt::TextAlignmentRole);
            for (int r = 0; r < v->model->rowCount(); ++r)
                if (QStandardItem* cell = v->model->item(r, c))
                    cell->setTextAlignment(flags[a] | Qt::AlignVCenter);
        } else {
            return false;
        }
        return true;
    }

    // ---------------------------------------------------------- tree nodes
    std::optional<QString> nodeGet(VELTreeView* t, QTreeWidgetItem* n, const QString& w) {
        // Reads one word of a tree node. 番号 is t->indexOf(n) as is, without the plus one that list
        // items add.
        if (w == QStringLiteral("内容")) return n->text(0);
        if (w == QStringLiteral("番号")) return QString::number(t->indexOf(n));
        if (w == QStringLiteral("チェック")) return truth(n->checkState(0) == Qt::Checked);
        if (w == QStringLiteral("絵")) return n->data(0, kSmallRole).toString();
        if (w == QStringLiteral("太字")) return truth(n->font(0).bold());
        // A node with no background or foreground brush reports the palette's Base or Text colour,
        // formatted by Engine::colourText rather than as a bare number.
        if (w == QStringLiteral("背景"))
            return Engine::colourText(velColour(n->background(0).style() == Qt::NoBrush
                                                    ? t->palette().color(QPalette::Base)
                                                    : n->background(0).color()));
        if (w == QStringLiteral("色"))
            return Engine::colourText(velColour(n->foreground(0).style() == Qt::NoBrush
                                                    ? t->palette().color(QPalette::Text)
                                                    : n->foreground(0).color()));
        if (w == QStringLiteral("情報")) return n->data(0, kTagRole).toString();
        if (w == QStringLiteral("パス")) return t->pathOf(n);
        if (w == QStringLiteral("展開")) return truth(n->isExpanded());
        if (w == QStringLiteral("個数")) return QString::number(n->childCount());
        // A node counts as shown only if it is not hidden and every ancestor is both expanded and
        // not hidden; a visible node under a collapsed parent reads False. The loop stops at the
        // first failure.
        if (w == QStringLiteral("表示")) {
            bool shown = !n->isHidden();
            for (QTreeWidgetItem* p = n->parent(); p && shown; p = p->parent())
                shown = p->isExpanded() && !p->isHidden();
            return truth(shown);
        }
        // kGhostRole on a node holds the sort flag written by nodeSet, not a ghost state.
        if (w == QStringLiteral("並び替え")) return truth(n->data(0, kGhostRole).toBool());
        // Climbs to the top-level ancestor and gives its path; a top-level node gives its own
        // path.
        if (w == QStringLiteral("親")) {
            QTreeWidgetItem* root = n;
            while (root->parent()) root = root->parent();
            return t->pathOf(root);
        }
        return std::nullopt;
    }

    // Unlike list items, the check state here comes from number != 0, not from readTruthValue.
    bool nodeSet(VELTreeView* t, QTreeWidgetItem* n, const QString& w, const QString& raw,
                 const QString& value, double number) {
        if (w == QStringLiteral("内容")) {
            n->setText(0, value);
        } else if (w == QStringLiteral("チェック")) {
            setNodeChecked(t, n, number != 0);
        } else if (w == QStringLiteral("絵")) {
            t->setImage(n, m.imageIndexFor(value, t->images, nullptr));
        } else if (w == QStringLiteral("太字")) {
            QFont f = n->font(0);
            f.setBold(number != 0);
            n->setFont(0, f);
        } else if (w == QStringLiteral("背景")) {
            n->setBackground(0, colourFrom(e, raw));
        } else if (w == QStringLiteral("色")) {
            n->setForeground(0, colourFrom(e, raw));
        } else if (w == QStringLiteral("情報")) {
            n->setData(0, kTagRole, value);
        } else if (w == QStringLiteral("展開")) {
            n->setExpanded(number != 0);
        } else if (w == QStringLiteral("並び替え")) {
            // Sorting happens once, when the flag is set on; the flag itself is kept for reading,
            // and setting it off leaves the current order in place.
            n->setData(0, kGhostRole, number != 0);
            if (number != 0) n->sortChildren(0, Qt::AscendingOrder);
        } else {
            return false;
        }
        return true;
    }

    // ---------------------------------------------------------- toolbar buttons
    std::optional<QString> buttonGet(VELToolbar* bar, QToolButton* b, const QString& w) {
        if (w == QStringLiteral("名前")) return b->text();
        if (w == QStringLiteral("ヒント")) return b->toolTip();
        if (w == QStringLiteral("チェック")) return flag(b->isChecked());
        if (w == QStringLiteral("スタイル") || w == QStringLiteral("見た目"))
            return QString::number(b->property("velStyle").toInt());
        if (w == QStringLiteral("番号")) return QString::number(bar->indexOf(b));
        if (w == QStringLiteral("説明")) return b->property("velDescription").toString();
        if (w == QStringLiteral("絵")) return QString::number(b->property("velImage").toInt());
        if (w == QStringLiteral("情報")) return b->property("velTag").toString();
        if (w == QStringLiteral("有効")) return flag(!b->property("velDisabled").toBool());
        if (w == QStringLiteral("表示")) return flag(!b->property("velHidden").toBool());
        return std::nullopt;
    }

    bool buttonSet(VELToolbar* bar, QToolButton* b, const QString& w, const QString& value,
                   double number) {
        if (w == QStringLiteral("名前")) {
            b->setText(value);
        } else if (w == QStringLiteral("ヒント")) {
            b->setToolTip(value);
        } else if (w == QStringLiteral("チェック")) {
            // Once checkable, a button stays checkable; setting 0 on a button that was never
            // checkable leaves it uncheckable.
            b->setCheckable(b->isCheckable() || number != 0);
            b->setChecked(number != 0);
        } else if (w == QStringLiteral("スタイル") || w == QStringLiteral("見た目")) {
            bar->setStyleOf(b, toInt32(number));
        } else if (w == QStringLiteral("説明")) {
            b->setProperty("velDescription", value);
        } else if (w == QStringLiteral("絵")) {
            // The bar's image list is created on first use with the bar's window and 0, then
            // stored on the bar for later images.
            if (!bar->images) bar->images = new VELImageList(m.windowOf(bar), 0);
            bar->setImage(b, m.imageIndexFor(value, bar->images, nullptr));
        } else if (w == QStringLiteral("情報")) {
            b->setProperty("velTag", value);
        } else if (w == QStringLiteral("有効")) {
            // Stores the inverse of the value and reapplies the button's stored style number, so
            // setStyleOf redraws it with the new enabled state.
            b->setProperty("velDisabled", number == 0);
            bar->setStyleOf(b, b->property("velStyle").toInt());
        } else if (w == QStringLiteral("表示")) {
            // The hidden flag is kept for buttonGet next to the real visibility; the bar is laid
            // out here and once more after the branch.
            b->setProperty("velHidden", number == 0);
            b->setVisible(number != 0);
            bar->relayout();
        } else {
            return false;
        }
        // Every recognised word ends with a relayout of the bar, even ones that change only
        // properties.
        bar->relayout();
        return true;
    }

    // ---------------------------------------------------------- phrases
    // Runs an item phrase: get when `get`, else set. Reports 108 when the
    // selector names nothing and 102 when the item word is unknown.
    std::optional<QString> item(QObject* o, const QString& word, bool get, const QString& raw,
                                const QString& value, double number) {
        // The selector is word.left(cut - 1) and the item word is word.mid(cut), so cut is read as
        // the position just past the top-level の; with "２番目の内容", that split gives "２番目" and "内容".
        const int cut = findTopLevel(0, word, QStringLiteral("の"));
        const QString selectorText = word.left(cut - 1);
        QString itemWord = word.mid(cut);
        const Selector s = readSelector(e, selectorText);
        std::optional<QString> result;
        bool known = false, found = false;
        if (auto* v = qobject_cast<VELListView*>(o)) {
            if (itemWord.startsWith(QStringLiteral("見出しの")) ||
                itemWord.startsWith(QStringLiteral("カラムの"))) {
                // Both 見出しの and カラムの are four characters long, so mid(4) leaves the column word.
                itemWord = itemWord.mid(4);
                int c = -1;
                // A numbered column must lie in 1..headerCount and maps to c = number - 1; other
                // selectors look up columnKeys by the key, or by the selector text itself when the
                // key is empty, as it is for 選択.
                if (s.how == Selector::Number && s.number >= 1 && s.number <= v->headerCount)
                    c = s.number - 1;
                else if (s.how != Selector::Number)
                    c = v->columnKeys.value(s.key.isEmpty() ? selectorText : s.key, -1);
                if ((found = c >= 0)) {
                    // On set, result stays empty and known comes from the setter's bool; on get,
                    // known means the getter gave a value.
                    result = get ? columnGet(v, c, itemWord) : std::nullopt;
                    known = get ? result.has_value() : columnSet(v, c, itemWord, value, number);
                }
            } else if (QStandardItem* it = pick<QStandardItem>(
                           s, [v] { return v->selected(); }, [v](int n) { return v->item(n); },
                           v->keys)) {
                found = true;
                result = get ? itemGet(v, it, itemWord) : std::nullopt;
                known = get ? result.has_value() : itemSet(v, it, itemWord, raw, value, number);
            }
        } else if (auto* t = qobject_cast<VELTreeView*>(o)) {
            if (QTreeWidgetItem* n = pick<QTreeWidgetItem>(
                    s, [t] { return t->selected(); }, [t](int k) { return t->node(k); }, t->keys)) {
                found = true;
                result = get ? nodeGet(t, n, itemWord) : std::nullopt;
                known = get ? result.has_value() : nodeSet(t, n, itemWord, raw, value, number);
            }
        } else if (auto* bar = qobject_cast<VELToolbar*>(o)) {
            if (QToolButton* b = pick<QToolButton>(
                    s, [] { return static_cast<QToolButton*>(nullptr); },
                    [bar](int k) { return bar->button(k); }, bar->keys)) {
                found = true;
                result = get ? buttonGet(bar, b, itemWord) : std::nullopt;
                known = get ? result.has_value() : buttonSet(bar, b, itemWord, value, number);
            }
        }
        // The item check comes first, so an unknown word on a missing item reports only 108; both
        // errors return an empty string instead of nullopt.
        if (!found) {
            e.reportError(108, kStyleInfo, s.shown);
            return QString();
        }
        if (!known) {
            e.reportError(102, kStyleInfo, itemWord);
            return QString();
        }
        // A set gives an empty string; a get gives the value found.
        return get ? result : QString();
    }

    // ---------------------------------------------------------- list view
    std::optional<QString> listViewGet(VELListView* v, const QString& w) {
        // Own words first, then words about the selected item; an unknown word gives nullopt.
        if (w == QStringLiteral("見た目") || w == QStringLiteral("スタイル"))
            return viewWords().value(v->view);
        if (w == QStringLiteral("行全体選択")) return flag(v->fullRow);
        if (w == QStringLiteral("補助線")) return flag(v->gridLines);
        if (w == QStringLiteral("自動選択")) return flag(v->autoSelect);
        if (w == QStringLiteral("強調表示")) return flag(v->hotTracking);
        if (w == QStringLiteral("フラットスクロールバー")) return flag(v->flatScrollBars);
        // Reads 1 when the headers are hidden, matching listViewSet, where only the number 1 hides
        // them.
        if (w == QStringLiteral("カラム表示")) return flag(v->columnHeadersHidden());
        if (w == QStringLiteral("カラム調整")) return flag(v->details->header()->sectionsMovable());
        if (w == QStringLiteral("チェックボックス")) return flag(v->checkBoxes);
        if (w == QStringLiteral("ラベル編集")) return flag(v->autoEdit);
        // The label-edit text and cancel value live on the model, so list views and tree views
        // read the same two values.
        if (w == QStringLiteral("ラベル編集後")) return m.labelEditText;
        if (w == QStringLiteral("ラベル編集中止")) return QString::number(m.labelEditCancel);
        // With nothing selected, 内容 gives "0", 番号 gives 0, チェック gives 0 and 全内容 gives an empty
        // string.
        QStandardItem* sel = v->selected();
        if (w == QStringLiteral("内容")) return sel ? sel->text() : QStringLiteral("0");
        if (w == QStringLiteral("番号")) return QString::number(sel ? sel->row() + 1 : 0);
        if (w == QStringLiteral("チェック")) return flag(sel && sel->checkState() == Qt::Checked);
        if (w == QStringLiteral("全内容")) return sel ? v->texts(sel).join(u',') : QString();
        if (w == QStringLiteral("一覧")) {
            QStringList rows;
            rows.reserve(v->count());
            // One line per row, each line the row's texts joined by commas, lines joined by kCrLf.
            for (int r = 0; r < v->count(); ++r) rows << v->texts(v->model->item(r)).join(u',');
            return rows.join(kCrLf);
        }
        return std::nullopt;
    }

    // Returns false for an unknown word so runTimeSet can report it; words about the selected item
    // do nothing when nothing is selected.
    bool listViewSet(VELListView* v, const QString& w, const QString& value, double n) {
        const bool on = n != 0;
        if (w == QStringLiteral("見た目") || w == QStringLiteral("スタイル")) {
            // A word or a number, clamped to 0..3: 詳細 gives 3, and a number 7 also gives 3.
            v->setView(std::clamp(wordOrNumber(viewWords(), value, n), 0, 3));
        } else if (w == QStringLiteral("行全体選択")) {
            v->setFullRow(on);
        } else if (w == QStringLiteral("補助線")) {
            v->gridLines = on;
            v->shown()->viewport()->update();
        } else if (w == QStringLiteral("自動選択")) {
            v->autoSelect = on;
        } else if (w == QStringLiteral("強調表示")) {
            v->hotTracking = on;
        } else if (w == QStringLiteral("フラットスクロールバー")) {
            v->flatScrollBars = on;
        } else if (w == QStringLiteral("カラム表示")) {
            // Only exactly 1 hides the headers; any other number shows them.
            v->setColumnHeadersHidden(toInt32(n) == 1);
        } else if (w == QStringLiteral("カラム調整")) {
            v->details->header()->setSectionsMovable(on);
        } else if (w == QStringLiteral("チェックボックス")) {
            v->setCheckBoxes(on);
        } else if (w == QStringLiteral("ラベル編集")) {
            v->setAutoEdit(toInt32(n) == 1);
        } else if (w == QStringLiteral("ラベル編集中止")) {
            m.labelEditCancel = static_cast<qint16>(toInt32(n));
        } else if (w == QStringLiteral("内容")) {
            if (QStandardItem* sel = v->selected()) sel->setText(value);
        } else if (w == QStringLiteral("番号")) {
            // Uses the same v->item lookup as the 番目 selector; a number with no item leaves the
            // current row unchanged.
            if (QStandardItem* it = v->item(toInt32(n))) v->shown()->setCurrentIndex(it->index());
        } else if (w == QStringLiteral("チェック")) {
            if (QStandardItem* sel = v->selected()) setItemChecked(v, sel, on);
        } else if (w == QStringLiteral("一覧")) {
            // Replaces every item with the rows parsed from the value.
            v->clearItems();
            addListViewItems(m, v, value, QString(), true);
        } else {
            return false;
        }
        return true;
    }

    // ---------------------------------------------------------- tree view
    std::optional<QString> treeGet(VELTreeView* t, const QString& w) {
        // Tree words about the selected node give empty text, 0 or "0" when nothing is selected.
        QTreeWidgetItem* sel = t->selected();
        if (w == QStringLiteral("内容") || w == QStringLiteral("選択"))
            return sel ? sel->text(0) : QString();
        if (w == QStringLiteral("チェック")) return flag(sel && sel->checkState(0) == Qt::Checked);
        if (w == QStringLiteral("番号")) return QString::number(sel ? t->indexOf(sel) : 0);
        if (w == QStringLiteral("一覧")) {
            QStringList texts;
            texts.reserve(t->nodes.size());
            // Column-0 texts of t->nodes in that order, comma-joined, so treeSet's 一覧 can take the
            // text back.
            for (QTreeWidgetItem* n : t->nodes) texts << n->text(0);
            return texts.join(u',');
        }
        if (w == QStringLiteral("強調表示")) return flag(t->hotTracking);
        if (w == QStringLiteral("チェックボックス")) return flag(t->checkBoxes);
        // True only when rows are selected and the velFullRow property is set, since setting it
        // off keeps row selection.
        if (w == QStringLiteral("行全体選択"))
            return flag(t->selectionBehavior() == QAbstractItemView::SelectRows &&
                        t->property("velFullRow").toBool());
        if (w == QStringLiteral("ラベル編集後")) return m.labelEditText;
        if (w == QStringLiteral("ラベル編集中止")) return QString::number(m.labelEditCancel);
        return std::nullopt;
    }

    bool treeSet(VELTreeView* t, const QString& w, const QString& value, double n) {
        const bool on = n != 0;
        // Selection is by key only; a missing key reports error 108 here and returns true, so
        // runTimeSet neither tries commonSet nor reports 102.
        if (w == QStringLiteral("内容") || w == QStringLiteral("選択")) {
            QTreeWidgetItem* node = t->keys.value(value);
            if (!node) {
                e.reportError(108, kStyleInfo, value);
                return true;
            }
            t->setCurrentItem(node);
        } else if (w == QStringLiteral("チェック")) {
            if (QTreeWidgetItem* sel = t->selected()) setNodeChecked(t, sel, readTruthValue(value));
        } else if (w == QStringLiteral("一覧")) {
            // Split as a list is, one root node per part, so that a tree
            // read and written back keeps its nodes.
            t->clearNodes();
            QString text = value;
            text.replace(u'、', u',');
            text.replace(u'，', u',');
            // Lines win over commas: "a,b" gives two root nodes, while "a,b\r\nc" gives two nodes,
            // "a,b" and "c", with commas kept inside each line.
            const QStringList parts = text.contains(kCrLf) ? text.split(kCrLf) : text.split(u',');
            for (const QString& p : parts) t->addNode(nullptr, unescapeSeparators(p), 0);
        } else if (w == QStringLiteral("強調表示")) {
            t->hotTracking = on;
        } else if (w == QStringLiteral("チェックボックス")) {
            t->setCheckBoxes(on);
        } else if (w == QStringLiteral("行全体選択")) {
            t->setProperty("velFullRow", on);
            // Row selection is switched on even when the value is off; only the property records
            // off.
            t->setSelectionBehavior(QAbstractItemView::SelectRows);
        } else if (w == QStringLiteral("ラベル編集")) {
            t->setAutoEdit(toInt32(n) == 1);
        } else if (w == QStringLiteral("ラベル編集中止")) {
            m.labelEditCancel = static_cast<qint16>(toInt32(n));
        } else {
            return false;
        }
        return true;
    }

    // ---------------------------------------------------------- toolbar
    std::optional<QString> toolbarGet(VELToolbar* bar, const QString& w) {
        // Position is read from velAlign through dockWords, so an index past the list gives an
        // empty string; the style word depends only on bar->flat.
        if (w == QStringLiteral("場所") || w == QStringLiteral("配置"))
            return dockWords().value(bar->property("velAlign").toInt());
        if (w == QStringLiteral("見た目") || w == QStringLiteral("スタイル"))
            return bar->flat ? QStringLiteral("フラット") : QStringLiteral("ボタン");
        if (w == QStringLiteral("境界線")) return QString::number(bar->appearance);
        if (w == QStringLiteral("折り返し")) return truth(bar->wrap);
        return std::nullopt;
    }

    bool toolbarSet(VELToolbar* bar, const QString& w, const QString& value, double n) {
        if (w == QStringLiteral("場所") || w == QStringLiteral("配置")) {
            // Every value resizes the bar to its parent's width; 1 moves it to containerTop and 2
            // to the parent's bottom edge, while other values are only stored.
            const int a = wordOrNumber(dockWords(), value, n);
            bar->setProperty("velAlign", a);
            if (bar->parentWidget()) bar->resize(bar->parentWidget()->width(), bar->height());
            if (a == 1) bar->move(0, containerTop(bar));
            if (a == 2 && bar->parentWidget())
                bar->move(0, bar->parentWidget()->height() - bar->height());
        } else if (w == QStringLiteral("見た目") || w == QStringLiteral("スタイル")) {
            // フラット gives flat and ボタン gives not flat; any other value is flat only when its number
            // is 1. Every button is then restyled.
            bar->flat = value == QStringLiteral("フラット") ||
                        (value != QStringLiteral("ボタン") && toInt32(n) == 1);
            for (QToolButton* b : bar->buttons) bar->setStyleOf(b, b->property("velStyle").toInt());
        } else if (w == QStringLiteral("境界線")) {
            bar->appearance = toInt32(n);
        } else if (w == QStringLiteral("文字配置")) {
            // 下側 gives 0, 右側 gives 1, anything else its number; each button's image is reapplied
            // so the text moves with the new position.
            bar->textPosition = value == QStringLiteral("下側")   ? 0
                                : value == QStringLiteral("右側") ? 1
                                                                  : toInt32(n);
            for (QToolButton* b : bar->buttons) bar->setImage(b, b->property("velImage").toInt());
        } else if (w == QStringLiteral("折り返し")) {
            bar->wrap = n != 0;
            bar->relayout();
        } else {
            return false;
        }
        return true;
    }
};

// Words that can be set, by kind; item words count by the word after the
// selector, whatever the selector names.
bool ObjectModel::runTimeCanSet(QObject* o, const QString& word) {
    static const QStringList listView = {QStringLiteral("見た目"),
                                         QStringLiteral("スタイル"),
                                         QStringLiteral("行全体選択"),
                                         QStringLiteral("補助線"),
                                         QStringLiteral("自動選択"),
                                         QStringLiteral("強調表示"),
                                         QStringLiteral("フラットスクロールバー"),
                                         QStringLiteral("カラム表示"),
                                         QStringLiteral("カラム調整"),
                                         QStringLiteral("チェックボックス"),
                                         QStringLiteral("ラベル編集"),
                                         QStringLiteral("ラベル編集中止"),
                                         QStringLiteral("内容"),
                                         QStringLiteral("番号"),
                                         QStringLiteral("チェック"),
                                         QStringLiteral("一覧")};
    static const QStringList listItem = {
        QStringLiteral("内容"),           QStringLiteral("チェック"),
        QStringLiteral("大きいアイコン"), QStringLiteral("小さいアイコン"),
        QStringLiteral("太字"),           QStringLiteral("色"),
        QStringLiteral("隠し表示"),       QStringLiteral("ヒント"),
        QStringLiteral("情報"),           QStringLiteral("全内容")};
    static const QStringList column = {QStringLiteral("順番"), QStringLiteral("内容"),
                                       QStringLiteral("幅"), QStringLiteral("表示位置")};
    static const QStringList tree = {
        QStringLiteral("内容"),          QStringLiteral("選択"),
        QStringLiteral("チェック"),      QStringLiteral("一覧"),
        QStringLiteral("強調表示"),      QStringLiteral("チェックボックス"),
        QStringLiteral("行全体選択"),    QStringLiteral("ラベル編集"),
        QStringLiteral("ラベル編集中止")};
    static const QStringList node = {
        QStringLiteral("内容"), QStringLiteral("チェック"), QStringLiteral("絵"),
        QStringLiteral("太字"), QStringLiteral("背景"),     QStringLiteral("色"),
        QStringLiteral("情報"), QStringLiteral("展開"),     QStringLiteral("並び替え")};
    static const QStringList toolbar = {QStringLiteral("場所"),    QStringLiteral("配置"),
                                        QStringLiteral("見た目"),  QStringLiteral("スタイル"),
                                        QStringLiteral("境界線"),  QStringLiteral("文字配置"),
                                        QStringLiteral("折り返し")};
    static const QStringList button = {QStringLiteral("名前"),     QStringLiteral("ヒント"),
                                       QStringLiteral("チェック"), QStringLiteral("スタイル"),
                                       QStringLiteral("見た目"),   QStringLiteral("説明"),
                                       QStringLiteral("絵"),       QStringLiteral("情報"),
                                       QStringLiteral("有効"),     QStringLiteral("表示")};
    if (qobject_cast<VELGrid*>(o)) return GridProperties::canSet(word);
    if (qobject_cast<VELBrowser*>(o)) return BrowserProperties::canSet(word);
    if (isBarControl(o)) return BarProperties{*this, engine}.canSet(o, word);
    // The same cut > 0 test as runTimeGet and runTimeSet, so the three agree on what an item
    // phrase is.
    const int cut = findTopLevel(0, word, QStringLiteral("の"));
    if (cut > 0) {
        QString itemWord = word.mid(cut);
        if (qobject_cast<VELListView*>(o)) {
            if (itemWord.startsWith(QStringLiteral("見出しの")) ||
                itemWord.startsWith(QStringLiteral("カラムの")))
                return column.contains(itemWord.mid(4));
            return listItem.contains(itemWord);
        }
        if (qobject_cast<VELTreeView*>(o)) return node.contains(itemWord);
        return button.contains(itemWord);
    }
    if (qobject_cast<VELListView*>(o)) return listView.contains(word);
    if (qobject_cast<VELTreeView*>(o)) return tree.contains(word);
    return toolbar.contains(word);
}

// Item phrases go through item(); otherwise the order of the kind's own words and the common words
// differs: list views take their own 内容 first, then common words, then their own; tree views try
// their own first; toolbars try common first.
std::optional<QString> ObjectModel::runTimeGet(QObject* o, const QString& word) {
    if (auto* grid = qobject_cast<VELGrid*>(o))
        return GridProperties{*this, engine}.get(grid, word);
    if (auto* browser = qobject_cast<VELBrowser*>(o))
        return BrowserProperties{*this}.get(browser, word);
    if (isBarControl(o)) return BarProperties{*this, engine}.get(o, word);
    RunTimeProperties p{*this, engine};
    if (findTopLevel(0, word, QStringLiteral("の")) > 0)
        return p.item(o, word, true, QString(), QString(), 0);
    std::optional<QString> v;
    if (auto* lv = qobject_cast<VELListView*>(o)) {
        // The list view's own "内容" comes before the common one.
        if (word == QStringLiteral("内容")) return p.listViewGet(lv, word);
        if ((v = commonGet(o, word))) return v;
        v = p.listViewGet(lv, word);
    } else if (auto* t = qobject_cast<VELTreeView*>(o)) {
        if ((v = p.treeGet(t, word))) return v;
        v = commonGet(o, word);
    } else if (auto* bar = qobject_cast<VELToolbar*>(o)) {
        if ((v = commonGet(o, word))) return v;
        v = p.toolbarGet(bar, word);
    }
    // For example, a toolbar's 文字配置 is settable but toolbarGet does not know it, so unless
    // commonGet does, error 102 is reported and an empty string returned instead of nullopt.
    if (!v && runTimeCanSet(o, word)) {
        // A word that can only be set: reported even in an expression.
        engine.reportError(102, kStyleInfo, word);
        return QString();
    }
    return v;
}

// Item phrases always count as handled because item() reports its own errors; for a list view, 内容
// skips commonSet so it sets the selected item's text. Other objects give false.
bool ObjectModel::runTimeSet(QObject* o, const QString& word, const QString& raw,
                             const QString& value, double number) {
    if (auto* grid = qobject_cast<VELGrid*>(o))
        return GridProperties{*this, engine}.set(grid, word, raw, value, number);
    if (auto* browser = qobject_cast<VELBrowser*>(o))
        return BrowserProperties{*this}.set(browser, word, raw, value, number);
    if (isBarControl(o)) return BarProperties{*this, engine}.set(o, word, raw, value, number);
    RunTimeProperties p{*this, engine};
    if (findTopLevel(0, word, QStringLiteral("の")) > 0) {
        p.item(o, word, false, raw, value, number);
        return true;
    }
    if (auto* lv = qobject_cast<VELListView*>(o)) {
        if (word != QStringLiteral("内容") && commonSet(o, word, raw, value, number)) return true;
        return p.listViewSet(lv, word, value, number);
    }
    if (auto* t = qobject_cast<VELTreeView*>(o)) {
        if (p.treeSet(t, word, value, number)) return true;
        return commonSet(o, word, raw, value, number);
    }
    if (auto* bar = qobject_cast<VELToolbar*>(o)) {
        if (commonSet(o, word, raw, value, number)) return true;
        return p.toolbarSet(bar, word, value, number);
    }
    return false;
}

}  // namespace vel
