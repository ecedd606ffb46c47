// The table grid («表１»): a QTableWidget whose row 0 and column 0 are the
// fixed header cells, with a current cell and a selection end as scripts
// see them, and the ways scripts fill it.
#pragma once

#include <QTableWidget>
#include <optional>

#include "objects/objects.h"

namespace vel {

class VELGrid : public QTableWidget {
    Q_OBJECT
  public:
    explicit VELGrid(QWidget* parent);
    int selEndColumn = 1, selEndRow = 1;

    int col() const { return std::max(0, currentColumn()); }
    int row() const { return std::max(0, currentRow()); }
    // Makes a cell current and collapses the selection onto it; false when
    // the cell lies outside the grid.
    bool moveTo(int column, int row);
    // Sets the counts; false (nothing changed) below the fixed cells or past
    // ten million cells.
    bool resizeTo(int columns, int rows);
    QTableWidgetItem* cell(int column, int row);
    QString text(int column, int row) const;
    void setText(int column, int row, const QString& text);
    void setAlignmentNumber(int column, int row, int n);
    // Shows row 0 and column 0 as fixed cells.
    void styleFixed();

    void fill(const QString& list);     // "一覧" set
    void addLine(const QString& text);  // "追加"
    void addList(const QString& list);  // "追加" with "の一覧"
    // Sorts the selected rows by the selected columns in one of the modes 1–8.
    void sortSelected(int mode);
    QString rowsText(int fromColumn, int toColumn, int fromRow, int toRow) const;
    void clearCells();
    // The views that keep row 0, column 0 and their corner in sight while
    // the cells scroll under them.
    QTableView* frozenRow() const { return frozen_[0]; }
    QTableView* frozenColumn() const { return frozen_[1]; }

  signals:
    // The current cell is about to move: it is still the old one.
    void cellLeaving();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    friend class GridSelection;
    QTableView* frozen_[3] = {};
    bool leaving_ = false;     // the leave event is running
    bool fixedPress_ = false;  // the button went down on a fixed cell
    // Makes (column, row) current and selects up to (endColumn, endRow).
    void selectSpan(int column, int row, int endColumn, int endRow);
    void makeFrozenViews();
    void hideMovingCells(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void placeFrozenViews();
};

// Property words of grids; nullopt / false for an unknown word.
struct GridProperties {
    ObjectModel& m;
    Engine& e;
    std::optional<QString> get(VELGrid* g, const QString& word);
    bool set(VELGrid* g, const QString& word, const QString& raw, const QString& value,
             double number);
    static bool canSet(const QString& word);
};

}  // namespace vel
