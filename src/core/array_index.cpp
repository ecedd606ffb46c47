/*
 * Indexes a text whose rows are separated by CR LF and whose elements are separated by ",", "，" or
 * "、", so that single elements can be read and written without splitting the whole text. build
 * scans the text once and records three things: where each row starts, where each separator lies,
 * and for each row the index of its first separator. span turns a row into a character range and a
 * separator range. read slices between neighbouring separators; write replaces or appends in the
 * text and keeps the recorded positions in step through shiftAfter. Every call must be given the
 * same text the index was built from or last wrote to, since positions are never checked against
 * it.
 */
#include "core/array_index.h"

#include <algorithm>

#include "core/textops.h"

namespace vel {

namespace {

bool isSeparator(char16_t c) {
    return c == u',' || c == u'，' || c == u'、';
}

}  // namespace

void ArrayIndex::build(const QString& text) {
    // Row 0 always has an entry starting at 0 and owning separator index 0, so even an empty text
    // has one row with one empty element.
    rowStarts_.assign(1, 0);
    separators_.clear();
    firstSeparator_.assign(1, 0);
    wide_ = 0;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        // Only a CR LF pair starts a row; a lone CR or LF stays an ordinary character. The new row
        // starts two characters on, and ++i skips the LF.
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') {
            rowStarts_.push_back(i + 2);
            firstSeparator_.push_back(separators_.size());
            ++i;
        } else if (isSeparator(c)) {
            separators_.push_back(i);
            // wide_ counts the full-width separators still in the text, so write can skip its
            // normalising loop while the count is zero.
            if (c != u',') ++wide_;
        }
    }
}

// Example: for "a,b\r\nc", rowStarts_ is {0,5}, separators_ is {1} and firstSeparator_ is {0,1}.
// span(0) is {0,3,0,1}, where the end 5−2 drops the CR LF, and span(1) is {5,7,1,1}. Row −1 covers
// the whole text and every separator.
ArrayIndex::Span ArrayIndex::span(qint64 row, qsizetype length) const {
    if (row < 0) return {0, length, 0, separators_.size()};
    const std::size_t r = static_cast<std::size_t>(row);
    const bool last = r + 1 >= rowStarts_.size();
    return {rowStarts_[r], last ? length : rowStarts_[r + 1] - 2, firstSeparator_[r],
            last ? separators_.size() : firstSeparator_[r + 1]};
}

QString ArrayIndex::read(const QString& text, qint64 row, qint64 column) const {
    if (row >= static_cast<qint64>(rowStarts_.size())) return QString();
    const Span sp = span(row, text.size());
    // A row has one more element than it has separators, so a row without separators still holds
    // one, possibly empty, element.
    const qint64 count = static_cast<qint64>(sp.last - sp.first) + 1;
    if (column >= count) return QString();
    const std::size_t c = static_cast<std::size_t>(column);
    // In "a,b\r\nc", column 1 of row 0 begins just after separators_[0]=1, at 2, and ends at the
    // row end 3, which gives "b".
    const qsizetype begin = c == 0 ? sp.begin : separators_[sp.first + c - 1] + 1;
    const qsizetype end = static_cast<qint64>(c) + 1 < count ? separators_[sp.first + c] : sp.end;
    return unescapeSeparators(text.mid(begin, end - begin));
}

// Moves every row start after `position`, and every separator from the index
// `fromSeparator` on, by `delta` characters.
void ArrayIndex::shiftAfter(qsizetype position, qsizetype delta, std::size_t fromSeparator) {
    if (delta == 0) return;
    for (std::size_t i = fromSeparator; i < separators_.size(); ++i) separators_[i] += delta;
    // upper_bound moves only the rows that start strictly after position; a row starting exactly
    // at position keeps its start.
    auto r = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), position);
    for (; r != rowStarts_.end(); ++r) *r += delta;
}

bool ArrayIndex::write(QString& text, qint64 row, qint64 column, const QString& element) {
    // A line break inside the element would create a row the index does not record.
    if (element.contains(u'\r') || element.contains(u'\n')) return false;
    // Rows past the end are added as empty ones.
    while (row >= static_cast<qint64>(rowStarts_.size())) {
        // Each missing row is appended as CR LF. It starts at the new text end and owns no
        // separators yet, so writing row 2 of a one-row text appends two CR LF pairs.
        text.append(kCrLf);
        rowStarts_.push_back(text.size());
        firstSeparator_.push_back(separators_.size());
    }
    const Span sp = span(row, text.size());
    const qint64 count = static_cast<qint64>(sp.last - sp.first) + 1;
    // These defaults, an empty range at the row end, serve the append case below.
    qsizetype begin = sp.end, end = sp.end;
    if (column < count) {
        const std::size_t c = static_cast<std::size_t>(column);
        begin = c == 0 ? sp.begin : separators_[sp.first + c - 1] + 1;
        end = static_cast<qint64>(c) + 1 < count ? separators_[sp.first + c] : sp.end;
        // Replacing an element that spans rows (a one-row read of a table)
        // would remove row breaks: the general path handles it.
        auto r = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), begin);
        // upper_bound gives the first row that starts after begin; if that row starts at or before
        // end, a row break lies inside the element, which can only happen for row −1.
        if (r != rowStarts_.end() && *r <= end) return false;
    }
    if (wide_ > 0) {
        // Each separator is one character, so turning it into "," shifts no recorded position;
        // only this row's separators are touched, or every separator for row −1.
        for (std::size_t i = sp.first; i < sp.last; ++i) {
            QChar& c = text[separators_[i]];
            if (c != u',') {
                c = u',';
                --wide_;
            }
        }
    }
    if (column < count) {
        text.replace(begin, end - begin, element);
        // The separators before the column and the row starts up to begin stay in place. For
        // example, writing "xyz" over "b" in "a,b\r\nc" gives a delta of 2, so separator index 0
        // stays at 1 and row 1 moves from 5 to 7.
        shiftAfter(begin, element.size() - (end - begin),
                   sp.first + static_cast<std::size_t>(column));
        return true;
    }
    // Past the row's last element: empty elements up to the column, then it.
    const qsizetype added = static_cast<qsizetype>(column - count + 1);
    QString insert(added, u',');
    insert += element;
    text.insert(sp.end, insert);
    // The later rows' separators and starts move first. The new commas, at sp.end, sp.end+1 and so
    // on, are then inserted at separator index sp.last, in order.
    shiftAfter(sp.end, insert.size(), sp.last);
    std::vector<qsizetype> fresh(static_cast<std::size_t>(added));
    for (qsizetype i = 0; i < added; ++i) fresh[static_cast<std::size_t>(i)] = sp.end + i;
    separators_.insert(separators_.begin() + static_cast<std::ptrdiff_t>(sp.last), fresh.begin(),
                       fresh.end());
    // With row −1 the commas are added after every recorded separator, so no row's first index
    // changes.
    if (row >= 0)
        for (std::size_t r = static_cast<std::size_t>(row) + 1; r < firstSeparator_.size(); ++r)
            firstSeparator_[r] += static_cast<std::size_t>(added);
    return true;
}

}  // namespace vel
