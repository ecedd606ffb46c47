// The table grid: cells, the current cell, filling and sorting, and its words
// («表１のセルの位置は、2，3», «表１の一覧», «表１のソートは、「昇順」»).
#include "objects/runtime_grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "graphics/graphics.h"

namespace vel {

namespace {

// Boolean properties are read back as the words True and False.
QString truth(bool b) {
    return QString::fromLatin1(b ? "True" : "False");
}

// Both the ideographic comma and the full-width comma split cells like the ASCII one, so "a、b，c"
// gives three cells; an empty line still gives one empty cell, since QString::split returns one
// empty part.
QStringList cellsOf(QString line) {
    line.replace(u'、', u',');
    line.replace(u'，', u',');
    QStringList parts = line.split(u',');
    for (QString& p : parts) p = unescapeSeparators(p);
    return parts;
}

// The largest columns × rows resizeTo accepts; the product is taken in qint64, so two large int
// counts cannot overflow before the test.
constexpr qint64 kMaxCells = 10000000;

}  // namespace

// Every move of the current cell, by the user or by a script, passes here
// first, so the grid can tell of the cell it leaves while it is still current.
class GridSelection : public QItemSelectionModel {
  public:
    GridSelection(QAbstractItemModel* model, VELGrid* grid)
        : QItemSelectionModel(model, grid), grid_(grid) {}
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        // Only a move to another valid cell tells of leaving, and the signal goes out before the
        // base call, so handlers still read the old current cell; leaving_ stops a handler that
        // moves the cell itself from raising a second, nested leave.
        if (index != currentIndex() && index.isValid() && !grid_->leaving_) {
            grid_->leaving_ = true;
            emit grid_->cellLeaving();
            grid_->leaving_ = false;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

  private:
    VELGrid* grid_;
};

VELGrid::VELGrid(QWidget* parent) : QTableWidget(parent) {
    // Row 0 and column 0 of the cells stand in for the headers, so Qt's own headers are hidden.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The user may resize rows and columns from the fixed cells' edges.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Contiguous selection keeps the user's selection to one rectangle, which the sync below reads
    // as the first range.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // A 2 × 2 grid holds one fixed row, one fixed column and a single moving cell at (1, 1).
    setColumnCount(2);
    setRowCount(2);
    // The table's own signals of the current cell and the selection follow
    // its selection model; they are tied to the new one as to the old.
    QItemSelectionModel* standard = selectionModel();
    // QTableWidget ties its currentCellChanged, currentItemChanged and itemSelectionChanged
    // signals to its first selection model, so after the swap they are re-emitted by hand from the
    // new one; setSelectionModel does not delete the old model, hence the delete.
    auto* selection = new GridSelection(model(), this);
    setSelectionModel(selection);
    delete standard;
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // An index with no item gives a null item and row and column -1, as when there was
                // no current cell before.
                emit currentItemChanged(itemFromIndex(now), itemFromIndex(before));
                emit currentCellChanged(now.row(), now.column(), before.row(), before.column());
            });
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &QTableWidget::itemSelectionChanged);
    styleFixed();
    // setCurrentCell takes the row first, so this is row 1, column 1, the first moving cell;
    // styleFixed has already made the fixed cells.
    setCurrentCell(1, 1);
    resize(240, 120);
    // The user's selection runs from the current cell to its far corner;
    // the current cell may move after the selection did, or before.
    const auto sync = [this] {
        const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
        if (ranges.isEmpty()) return;
        const QTableWidgetSelectionRange& r = ranges.first();
        // The selection end is the rectangle's corner opposite the current cell: with the current
        // cell at column 2, row 3 and a range over columns 2 to 5 and rows 1 to 3, left equals the
        // column so the end column is 5, and top 1 differs from row 3 so the end row is 1.
        selEndColumn = r.leftColumn() == col() ? r.rightColumn() : r.leftColumn();
        selEndRow = r.topRow() == row() ? r.bottomRow() : r.topRow();
    };
    // Both signals run the sync, because either the selection or the current cell may change last.
    connect(this, &QTableWidget::itemSelectionChanged, this, sync);
    connect(this, &QTableWidget::currentCellChanged, this, sync);
    makeFrozenViews();
}

// Three views of the same model lie over the cells: row 0 (scrolling
// sideways with the grid), column 0 (scrolling up and down) and their corner.
void VELGrid::makeFrozenViews() {
    for (int i = 0; i < 3; ++i) {
        // Each overlay shares the grid's model and selection model, so fixed cells show the same
        // text and highlight as beneath them.
        auto* v = new QTableView(this);
        v->setModel(model());
        v->setSelectionModel(selectionModel());
        v->horizontalHeader()->hide();
        v->verticalHeader()->hide();
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setFrameShape(QFrame::NoFrame);
        v->setFocusPolicy(Qt::NoFocus);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Mouse events pass through the overlays to the grid, so mousePressEvent sees presses on
        // fixed cells.
        v->setAttribute(Qt::WA_TransparentForMouseEvents);
        frozen_[i] = v;
    }
    // The row-0 strip follows sideways scrolling and the column-0 strip follows vertical
    // scrolling; the corner never scrolls.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozen_[0]->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_[1]->verticalScrollBar(),
            &QScrollBar::setValue);
    // Sizes are copied to all three overlays, then they are placed again, since row 0's height or
    // column 0's width may have changed.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        for (QTableView* v : frozen_) v->setColumnWidth(c, w);
        placeFrozenViews();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int h) {
        for (QTableView* v : frozen_) v->setRowHeight(r, h);
        placeFrozenViews();
    });
    // New rows and columns: only they need hiding in the frozen views.
    connect(
        model(), &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { hideMovingCells(first, last, 0, -1); });
    connect(
        model(), &QAbstractItemModel::columnsInserted, this,
        [this](const QModelIndex&, int first, int last) { hideMovingCells(0, -1, first, last); });
    // At the start every existing row and column is set up once.
    hideMovingCells(0, rowCount() - 1, 0, columnCount() - 1);
}

void VELGrid::hideMovingCells(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    // A last index of -1 skips its loop, so the insert handlers touch only rows or only columns.
    for (int r = firstRow; r <= lastRow; ++r) {
        // The row strip and the corner show row 0 only; the column strip keeps every row, at the
        // grid's heights, so it lines up as it scrolls.
        frozen_[0]->setRowHidden(r, r != 0);
        frozen_[2]->setRowHidden(r, r != 0);
        frozen_[1]->setRowHeight(r, rowHeight(r));
    }
    for (int c = firstColumn; c <= lastColumn; ++c) {
        // The column strip and the corner show column 0 only; the row strip keeps every column at
        // the grid's widths.
        frozen_[1]->setColumnHidden(c, c != 0);
        frozen_[2]->setColumnHidden(c, c != 0);
        frozen_[0]->setColumnWidth(c, columnWidth(c));
    }
    placeFrozenViews();
}

void VELGrid::placeFrozenViews() {
    // Each overlay starts at the viewport's top-left and is one fixed cell thick; raising the
    // corner last keeps it above both strips.
    const QRect area = viewport()->geometry();
    const int h = rowHeight(0), w = columnWidth(0);
    frozen_[0]->setGeometry(area.left(), area.top(), area.width(), h);
    frozen_[1]->setGeometry(area.left(), area.top(), w, area.height());
    frozen_[2]->setGeometry(area.left(), area.top(), w, h);
    for (QTableView* v : frozen_) v->raise();
}

void VELGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // The base class resizes the viewport first, so the overlays are placed by its new geometry.
    placeFrozenViews();
}

// A press on a fixed cell selects what lies beyond it: the column below a
// cell of row 0, the row beside a cell of column 0, every cell from the
// corner. The current cell stays among the moving cells.
void VELGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool fixed = at.isValid() && (at.row() == 0 || at.column() == 0);
    // With fewer than two rows or columns there is no moving cell to select, so the press is
    // handled as usual.
    if (!fixed || rowCount() < 2 || columnCount() < 2) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    // The flag swallows the move and release that follow, so the base class does not alter the
    // span selected here.
    fixedPress_ = true;
    // With 5 columns and 6 rows, a press on column 3 of row 0 gives c = 3, r = 1 and selects
    // column 3 from row 1 to 5; a press on the corner selects columns 1 to 4 and rows 1 to 5.
    const int c = std::max(1, at.column()), r = std::max(1, at.row());
    selectSpan(c, r, at.column() == 0 ? columnCount() - 1 : c, at.row() == 0 ? rowCount() - 1 : r);
    event->accept();
}

void VELGrid::mouseMoveEvent(QMouseEvent* event) {
    if (fixedPress_) return event->accept();
    QTableWidget::mouseMoveEvent(event);
}

void VELGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (!fixedPress_) return QTableWidget::mouseReleaseEvent(event);
    fixedPress_ = false;
    event->accept();
}

// Keys move among the cells that scroll; the fixed ones are never current.
QModelIndex VELGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    if (!to.isValid() || rowCount() < 2 || columnCount() < 2) return to;
    // The base move is kept but pulled off the fixed cells: Home, which lands on column 0, gives
    // column 1.
    return model()->index(std::max(1, to.row()), std::max(1, to.column()));
}

// Arguments come column first, unlike Qt's calls; the current cell is set first, since that clears
// the selection to it, and then the whole rectangle is selected.
void VELGrid::selectSpan(int c, int r, int endColumn, int endRow) {
    setCurrentCell(r, c, QItemSelectionModel::ClearAndSelect);
    selectionModel()->select(
        QItemSelection(model()->index(r, c), model()->index(endRow, endColumn)),
        QItemSelectionModel::ClearAndSelect);
    selEndColumn = endColumn;
    selEndRow = endRow;
}

// Items are made on demand; a new fixed cell gets the button colour only here, when it is created,
// so later calls leave a changed background alone.
QTableWidgetItem* VELGrid::cell(int c, int r) {
    QTableWidgetItem* it = item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(r, c, it);
        if (r == 0 || c == 0) it->setBackground(palette().color(QPalette::Button));
    }
    return it;
}

// Reading never creates an item: an empty cell and a missing one both give an empty string.
QString VELGrid::text(int c, int r) const {
    const QTableWidgetItem* it = item(r, c);
    return it ? it->text() : QString();
}

void VELGrid::setText(int c, int r, const QString& t) {
    cell(c, r)->setText(t);
}

// Touching each fixed cell through cell makes any that are missing with the fixed look; existing
// ones are left as they are.
void VELGrid::styleFixed() {
    for (int c = 0; c < columnCount(); ++c) cell(c, 0);
    for (int r = 0; r < rowCount(); ++r) cell(0, r);
}

bool VELGrid::moveTo(int c, int r) {
    // Row or column 0 is accepted here, unlike with keys and presses; moving collapses the
    // selection end onto the new cell.
    if (c < 0 || r < 0 || c >= columnCount() || r >= rowCount()) return false;
    setCurrentCell(r, c, QItemSelectionModel::ClearAndSelect);
    selEndColumn = c;
    selEndRow = r;
    return true;
}

bool VELGrid::resizeTo(int columns, int rows) {
    // 10000 columns × 1001 rows is 10,010,000 cells, over the limit, so the call fails and the
    // grid is unchanged.
    if (columns < 1 || rows < 1 || qint64(columns) * rows > kMaxCells) return false;
    const int c = col(), r = row();
    setColumnCount(columns);
    setRowCount(rows);
    styleFixed();
    // The current cell stays where it was, pulled inside the new bounds when they shrank.
    moveTo(std::min(c, columns - 1), std::min(r, rows - 1));
    return true;
}

// 0–8: left, centre, right, each top, middle, bottom; 9: text left, numbers right.
void VELGrid::setAlignmentNumber(int c, int r, int n) {
    QTableWidgetItem* it = cell(c, r);
    // The number is stored before clamping, so reading it back gives what was set, while 12 aligns
    // as 8.
    it->setData(Qt::UserRole, n);
    if (n == 9) {
        // Mode 9 judges the text present now; text set later keeps this alignment.
        const bool number = isNumeric(it->text());
        it->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return;
    }
    static const Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment down[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    n = std::clamp(n, 0, 8);
    // n / 3 picks the horizontal, n % 3 the vertical: 5 is centred and at the bottom.
    it->setTextAlignment(across[n / 3] | down[n % 3]);
}

void VELGrid::fill(const QString& list) {
    const QStringList lines = list.split(kCrLf);
    std::vector<QStringList> rows;
    rows.reserve(lines.size());
    qsizetype widest = 0;
    for (const QString& line : lines) {
        rows.push_back(cellsOf(line));
        widest = std::max(widest, rows.back().size());
    }
    // The grid grows once, to what the whole value needs.
    if (rowCount() <= lines.size()) setRowCount(static_cast<int>(lines.size()) + 1);
    if (columnCount() <= widest) setColumnCount(static_cast<int>(widest) + 1);
    int lastColumn = col();
    for (size_t k = 0; k < rows.size(); ++k) {
        const QStringList& cells = rows[k];
        for (int c = 0; c < cells.size(); ++c) setText(c + 1, static_cast<int>(k) + 1, cells[c]);
        lastColumn = static_cast<int>(cells.size());
    }
    styleFixed();
    // The current cell ends on the last line's last cell: "a,b" then "c" ends at column 1, row 2;
    // a trailing line break adds a line of one empty cell.
    moveTo(lastColumn, static_cast<int>(lines.size()));
}

// The cells go into the current row from the current column; a row is
// appended when the current row is the last, so repeated adds fill rows one
// after another and leave an empty last row.
void VELGrid::addLine(const QString& text) {
    const QStringList cells = cellsOf(text);
    const int c0 = col(), r = row();
    const int hadColumns = columnCount();
    // Only when the current row is the last is a row appended; the current cell then goes to the
    // start column of the last row in either case.
    if (r == rowCount() - 1) setRowCount(rowCount() + 1);
    if (columnCount() < c0 + cells.size()) setColumnCount(c0 + static_cast<int>(cells.size()));
    for (int c = 0; c < cells.size(); ++c) setText(c0 + c, r, cells[c]);
    // Only the new fixed cells need their look.
    cell(0, rowCount() - 1);
    for (int c = hadColumns; c < columnCount(); ++c) cell(c, 0);
    moveTo(c0, rowCount() - 1);
}

void VELGrid::addList(const QString& list) {
    const QStringList lines = list.split(kCrLf);
    const int c0 = col();
    int r = row();
    // Rows are grown once to hold every line from the current row: row 1, three lines and two rows
    // give four rows.
    if (rowCount() < r + lines.size()) setRowCount(r + static_cast<int>(lines.size()));
    for (const QString& line : lines) {
        const QStringList cells = cellsOf(line);
        if (columnCount() < c0 + cells.size()) setColumnCount(c0 + static_cast<int>(cells.size()));
        for (int c = 0; c < cells.size(); ++c) setText(c0 + c, r, cells[c]);
        ++r;
    }
    styleFixed();
    // The current cell goes to the row after the last one written, held inside the grid: with rows
    // 1 to 3 written in four rows, row 3.
    moveTo(c0, std::min(r, rowCount() - 1));
}

// Modes: 1/2 numbers when both are, else text; 3/4 numbers; 5/6 text ignoring
// case; 7/8 text. Odd modes ascend.
void VELGrid::sortSelected(int mode) {
    // Mode 0, and any other value outside 1 to 8, leaves the cells alone.
    if (mode < 1 || mode > 8) return;
    const int top = std::min(row(), selEndRow), bottom = std::max(row(), selEndRow);
    const int left = std::min(col(), selEndColumn), right = std::max(col(), selEndColumn);
    std::vector<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        // Whole rows from column 0 are copied, so the key columns can be read by their own
        // numbers.
        for (int c = 0; c < columnCount(); ++c) cells << text(c, r);
        rows.push_back(cells);
    }
    const auto less = [&](const QStringList& a, const QStringList& b) {
        for (int c = left; c <= right; ++c) {
            const QString& x = a[c];
            const QString& y = b[c];
            int cmp = 0;
            // Modes 1 and 2 compare as numbers only when both cells are numeric: "9" sorts before
            // "10" there and in modes 3 and 4, but after it in modes 7 and 8.
            const bool numbers = mode <= 4 && (mode >= 3 || (isNumeric(x) && isNumeric(y)));
            if (numbers) {
                const double dx = toNumber(x), dy = toNumber(y);
                cmp = dx < dy ? -1 : dx > dy ? 1 : 0;
            } else {
                cmp = QString::compare(
                    x, y, mode == 5 || mode == 6 ? Qt::CaseInsensitive : Qt::CaseSensitive);
            }
            // Later key columns decide only ties in earlier ones; a stable sort keeps fully tied
            // rows in their order.
            if (cmp != 0) return mode % 2 == 1 ? cmp < 0 : cmp > 0;
        }
        return false;
    };
    std::stable_sort(rows.begin(), rows.end(), less);
    for (int r = top; r <= bottom; ++r)
        for (int c = 1; c < columnCount(); ++c) setText(c, r, rows[r - top][c]);
}

// Cells are joined by commas and rows by kCrLf, the layout fill reads.
QString VELGrid::rowsText(int c1, int c2, int r1, int r2) const {
    QStringList lines;
    for (int r = r1; r <= r2; ++r) {
        QStringList cells;
        for (int c = c1; c <= c2; ++c) cells << text(c, r);
        lines << cells.join(u',');
    }
    return lines.join(kCrLf);
}

void VELGrid::clearCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) {
                // Items stay, so fixed-cell backgrounds, fonts and alignments remain; only text
                // and picture go.
                it->setText(QString());
                it->setIcon(QIcon());
            }
}

// ---------------------------------------------------------------- words

std::optional<QString> GridProperties::get(VELGrid* g, const QString& w) {
    const int c = g->col(), r = g->row();
    // The words every control shares are tried first.
    if (auto v = m.commonGet(g, w)) return v;
    if (w == QStringLiteral("内容")) return g->text(c, r);
    if (w == QStringLiteral("セルの横")) return QString::number(c);
    if (w == QStringLiteral("セルの縦")) return QString::number(r);
    if (w == QStringLiteral("セルの量"))
        return QStringLiteral("%1,%2").arg(g->columnCount()).arg(g->rowCount());
    if (w == QStringLiteral("セルの横の量")) return QString::number(g->columnCount());
    if (w == QStringLiteral("セルの縦の量")) return QString::number(g->rowCount());
    if (w == QStringLiteral("セルの幅")) return QString::number(g->columnWidth(c));
    if (w == QStringLiteral("セルの高さ")) return QString::number(g->rowHeight(r));
    if (w == QStringLiteral("全セルの幅")) return QString::number(g->columnWidth(0));
    if (w == QStringLiteral("全セルの高さ")) return QString::number(g->rowHeight(0));
    // From here on the current cell's item is created if missing, so reading a style word gives
    // the cell an item.
    QTableWidgetItem* it = g->cell(c, r);
    if (w == QStringLiteral("セルの文字位置"))
        return QString::number(it->data(Qt::UserRole).toInt());
    if (w == QStringLiteral("セルの背景色"))
        return QString::number(velColour(it->background().style() == Qt::NoBrush
                                             ? g->palette().color(QPalette::Base)
                                             : it->background().color()));
    if (w == QStringLiteral("セルの文字色"))
        return QString::number(velColour(it->foreground().style() == Qt::NoBrush
                                             ? g->palette().color(QPalette::Text)
                                             : it->foreground().color()));
    // A cell with no font of its own reports the grid's font.
    const QFont f = it->data(Qt::FontRole).isValid() ? it->font() : g->font();
    if (w == QStringLiteral("セルの太字")) return truth(f.bold());
    if (w == QStringLiteral("セルの斜体")) return truth(f.italic());
    if (w == QStringLiteral("セルの下線")) return truth(f.underline());
    if (w == QStringLiteral("セルのフォント名")) return f.family();
    if (w == QStringLiteral("セルのフォントサイズ")) return formatNumber(f.pointSizeF());
    if (w == QStringLiteral("セルの絵")) return it->data(Qt::UserRole + 1).toString();
    const QRect rect = g->visualRect(g->model()->index(r, c));
    if (w == QStringLiteral("選択セルの大きさ"))
        return QStringLiteral("%1,%2").arg(g->columnWidth(c) - 1).arg(g->rowHeight(r) - 1);
    if (w == QStringLiteral("選択セルの位置")) {
        // The cell's top-left is given in the coordinates of the grid's window.
        const QPoint at = g->viewport()->mapTo(g->window(), rect.topLeft());
        return QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
    }
    if (w == QStringLiteral("一覧"))
        return g->rowsText(1, g->columnCount() - 1, 1, g->rowCount() - 1);
    if (w == QStringLiteral("選択一覧"))
        return g->rowsText(std::min(c, g->selEndColumn), std::max(c, g->selEndColumn),
                           std::min(r, g->selEndRow), std::max(r, g->selEndRow));
    // Reading an unknown word is reported here, even quietly.
    e.reportError(102, kStyleWarning, w);
    return QString();
}

bool GridProperties::set(VELGrid* g, const QString& w, const QString& raw, const QString& value,
                         double n) {
    // Shared words are tried first.
    if (m.commonSet(g, w, raw, value, n)) return true;
    const int c = g->col(), r = g->row();
    const int v = toInt32(n);
    bool ok = true;
    // The effective font, the cell's or the grid's, is copied, changed and set on the item, so
    // after the first change the cell has a font of its own.
    auto font = [&](auto change) {
        QTableWidgetItem* it = g->cell(c, r);
        QFont f = it->data(Qt::FontRole).isValid() ? it->font() : g->font();
        change(f);
        it->setFont(f);
    };
    if (w == QStringLiteral("内容")) {
        g->setText(c, r, value);
    } else if (w == QStringLiteral("セルの位置")) {
        const QStringList pair = e.splitArguments(raw, true);
        // Column first, then row; fewer than two values or a cell outside the grid leaves the cell
        // and reports a warning.
        ok = pair.size() >= 2 && g->moveTo(toInt32(toNumber(pair[0])), toInt32(toNumber(pair[1])));
    } else if (w == QStringLiteral("セルの横")) {
        ok = g->moveTo(v, r);
    } else if (w == QStringLiteral("セルの縦")) {
        ok = g->moveTo(c, v);
    } else if (w == QStringLiteral("セルの量")) {
        const QStringList pair = e.splitArguments(raw, true);
        ok =
            pair.size() >= 2 && g->resizeTo(toInt32(toNumber(pair[0])), toInt32(toNumber(pair[1])));
    } else if (w == QStringLiteral("セルの横の量")) {
        ok = g->resizeTo(v, g->rowCount());
    } else if (w == QStringLiteral("セルの縦の量")) {
        ok = g->resizeTo(g->columnCount(), v);
    } else if (w == QStringLiteral("セルの幅")) {
        // Negative sizes become 0.
        g->setColumnWidth(c, std::max(0, v));
    } else if (w == QStringLiteral("セルの高さ")) {
        g->setRowHeight(r, std::max(0, v));
    } else if (w == QStringLiteral("全セルの幅")) {
        // Every column gets the width, while reading 全セルの幅 gives column 0's width only.
        for (int k = 0; k < g->columnCount(); ++k) g->setColumnWidth(k, std::max(0, v));
    } else if (w == QStringLiteral("全セルの高さ")) {
        for (int k = 0; k < g->rowCount(); ++k) g->setRowHeight(k, std::max(0, v));
    } else if (w == QStringLiteral("セルの文字位置")) {
        g->setAlignmentNumber(c, r, v);
    } else if (w == QStringLiteral("セルの背景色")) {
        g->cell(c, r)->setBackground(qtColour(e.parseColour(raw)));
    } else if (w == QStringLiteral("セルの文字色")) {
        g->cell(c, r)->setForeground(qtColour(e.parseColour(raw)));
    } else if (w == QStringLiteral("セルの太字")) {
        font([&](QFont& f) { f.setBold(n != 0); });
    } else if (w == QStringLiteral("セルの斜体")) {
        font([&](QFont& f) { f.setItalic(n != 0); });
    } else if (w == QStringLiteral("セルの下線")) {
        font([&](QFont& f) { f.setUnderline(n != 0); });
    } else if (w == QStringLiteral("セルのフォント名")) {
        font([&](QFont& f) { f.setFamily(value); });
    } else if (w == QStringLiteral("セルのフォントサイズ")) {
        // Sizes under 1 point become 1.
        font([&](QFont& f) { f.setPointSizeF(std::max(1.0, n)); });
    } else if (w == QStringLiteral("セルの絵")) {
        // The picture is loaded into the cell as well as recorded, so that a
        // set that succeeded shows.
        QLabel work;
        // The picture is loaded into a scratch label; only on success does the cell take the icon
        // and record the value.
        if (LoadPictureInto(e, &work, value)) {
            g->cell(c, r)->setIcon(QIcon(work.pixmap()));
            g->cell(c, r)->setData(Qt::UserRole + 1, value);
        }
    } else if (w == QStringLiteral("ソート")) {
        // The three words give modes 0, 1 and 2; any other value is taken as a mode number.
        const int mode = value == QStringLiteral("なし")   ? 0
                         : value == QStringLiteral("昇順") ? 1
                         : value == QStringLiteral("降順") ? 2
                                                           : v;
        g->sortSelected(mode);
    } else if (w == QStringLiteral("一覧")) {
        g->fill(value);
    } else {
        // A word not handled returns false and is left to the caller.
        return false;
    }
    // A handled word that failed still returns true, with only a warning.
    if (!ok) e.reportError(999, kStyleWarning);
    return true;
}

bool GridProperties::canSet(const QString& w) {
    // The same 22 words as the branches of set beyond the shared ones.
    static const QStringList words = {QStringLiteral("内容"),
                                      QStringLiteral("セルの位置"),
                                      QStringLiteral("セルの横"),
                                      QStringLiteral("セルの縦"),
                                      QStringLiteral("セルの量"),
                                      QStringLiteral("セルの横の量"),
                                      QStringLiteral("セルの縦の量"),
                                      QStringLiteral("セルの幅"),
                                      QStringLiteral("セルの高さ"),
                                      QStringLiteral("全セルの幅"),
                                      QStringLiteral("全セルの高さ"),
                                      QStringLiteral("セルの文字位置"),
                                      QStringLiteral("セルの背景色"),
                                      QStringLiteral("セルの文字色"),
                                      QStringLiteral("セルの太字"),
                                      QStringLiteral("セルの斜体"),
                                      QStringLiteral("セルの下線"),
                                      QStringLiteral("セルのフォント名"),
                                      QStringLiteral("セルのフォントサイズ"),
                                      QStringLiteral("セルの絵"),
                                      QStringLiteral("ソート"),
                                      QStringLiteral("一覧")};
    return words.contains(w);
}

}  // namespace vel
