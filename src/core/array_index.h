// Where the elements of an array's text lie. An array is a text with "," (or
// "，", "、") between elements and CR LF between rows; splitting and joining the
// whole text for every element read or written made filling an array
// element by element quadratic. The index records the separators once and is
// kept up to date by the writes that go through it, so reading an element is
// a lookup and writing one past the end is an append.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vel {

class ArrayIndex {
  public:
    // The version of the variable's text this index describes (0: none).
    std::uint64_t version = 0;

    void build(const QString& text);

    // The element at a 0-based row and column (row -1: the whole text read as
    // one row), unescaped; empty past the end.
    QString read(const QString& text, qint64 row, qint64 column) const;

    // Writes an element that holds no separator and no line break at a 0-based
    // row and column (row -1 as above), padding with empty rows and elements
    // as needed, and keeps the index up to date. The written row (or the
    // whole text) gets "," for every separator, as a split and join would.
    // False, changing nothing, when the write must take the general path.
    bool write(QString& text, qint64 row, qint64 column, const QString& element);

  private:
    struct Span {
        qsizetype begin, end;     // the row's characters, without its CR LF
        std::size_t first, last;  // its separators: separators_[first, last)
    };
    Span span(qint64 row, qsizetype length) const;
    void shiftAfter(qsizetype position, qsizetype delta, std::size_t fromSeparator);

    std::vector<qsizetype> rowStarts_;
    std::vector<qsizetype> separators_;
    std::vector<std::size_t> firstSeparator_;  // per row
    qsizetype wide_ = 0;                       // separators that are not ","
};

}  // namespace vel
