// "並び替え": sorting lists and tables held by variables. The orders keep the
// language's long-standing results (a selection sort for numbers, a Shell sort
// for names) without their quadratic cost on long lists.
#include <QDateTime>
#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "core/engine.h"
#include "functions/furigana.h"
#include "statements/data.h"

namespace vel {

namespace {

const QChar kVerticalTab(11);

// The rows being sorted, their sort keys and the separator to join them with.
struct SortJob {
    QString variable;
    int column = 1;
    QStringList items;
    QStringList keys;
    QString separator;
};

// Min (or max) of the numbers at positions [from, n), the first position on
// ties, over a permutation that changes as positions are swapped.
class SelectionTree {
  public:
    SelectionTree(std::vector<double> keys) : keys_(std::move(keys)) {
        size_ = 1;
        while (size_ < keys_.size()) size_ *= 2;
        tree_.assign(2 * size_, kNone);
        for (std::size_t i = 0; i < keys_.size(); ++i) tree_[size_ + i] = i;
        for (std::size_t i = size_ - 1; i > 0; --i) tree_[i] = best(tree_[2 * i], tree_[2 * i + 1]);
    }
    std::size_t bestFrom(std::size_t from) const {
        std::size_t result = kNone;
        for (std::size_t l = from + size_, r = 2 * size_; l < r; l /= 2, r /= 2) {
            if (l & 1) result = best(result, tree_[l++]);
            if (r & 1) result = best(result, tree_[--r]);
        }
        return result;
    }
    void swap(std::size_t a, std::size_t b) {
        std::swap(keys_[a], keys_[b]);
        update(a);
        update(b);
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t best(std::size_t a, std::size_t b) const {
        if (a == kNone) return b;
        if (b == kNone) return a;
        if (keys_[b] < keys_[a] || (keys_[b] == keys_[a] && b < a)) return b;
        return a;
    }
    void update(std::size_t i) {
        for (i = (i + size_) / 2; i > 0; i /= 2) tree_[i] = best(tree_[2 * i], tree_[2 * i + 1]);
    }
    std::vector<double> keys_;
    std::vector<std::size_t> tree_;
    std::size_t size_ = 1;
};

// The selection sort: for each position the smallest (largest) remaining item
// is swapped in, the first of equal items winning. A text that is no number
// becomes the scan's candidate without changing the running minimum, which
// also carries over from one position to the next. So the item swapped in is
// the later of the last such text and the first smallest number (when that
// number is below the running minimum), found in log n steps.
std::vector<int> numericOrder(const QStringList& texts, bool descending) {
    const std::size_t n = static_cast<std::size_t>(texts.size());
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> keys(n);
    std::set<std::size_t> others;  // positions of texts that are no number
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double> v = parseNumber(texts[static_cast<qsizetype>(i)]);
        keys[i] = v ? (descending ? -*v : *v) : inf;
        if (!v) others.insert(i);
    }
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    SelectionTree tree(keys);
    double running = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!others.contains(i)) running = keys[i];
        std::size_t candidate = i;
        const std::size_t smallest = tree.bestFrom(i + 1);
        if (keys[smallest] < running) {
            candidate = smallest;
            running = keys[smallest];
        }
        if (!others.empty() && *others.rbegin() > i)
            candidate = std::max(candidate, *others.rbegin());
        if (candidate == i) continue;
        std::swap(order[i], order[candidate]);
        std::swap(keys[i], keys[candidate]);
        tree.swap(i, candidate);
        const bool iOther = others.erase(i) > 0, cOther = others.erase(candidate) > 0;
        if (iOther) others.insert(candidate);
        if (cOther) others.insert(i);
    }
    return order;
}

// Shell sort with the gaps 1, 4, 13, 40 …, the largest below the count first,
// comparing code units.
std::vector<int> shellOrder(const QStringList& keys) {
    const int n = static_cast<int>(keys.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::vector<int> gaps;
    for (int h = 1; h < n; h = 3 * h + 1) gaps.push_back(h);
    for (auto g = gaps.rbegin(); g != gaps.rend(); ++g) {
        const int h = *g;
        for (int i = h; i < n; ++i) {
            const int moving = order[i];
            int j = i;
            while (j >= h && keys[order[j - h]] > keys[moving]) {
                order[j] = order[j - h];
                j -= h;
            }
            order[j] = moving;
        }
    }
    return order;
}

// Ascending by code units in n log n comparisons.
std::vector<int> sortedOrder(const QStringList& keys) {
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[a] < keys[b]; });
    return order;
}

// Readings of every key; false after reporting that no analyser is there.
bool readingsOf(Engine& e, QStringList& keys) {
    for (QString& k : keys) {
        QString reading, problem;
        if (!furiganaOf(k, &reading, &problem)) {
            e.reportError(27, kStyleError, problem);
            return false;
        }
        k = reading;
    }
    return true;
}

// The shuffle: reseeded from the clock, each item from the last down to the
// second swapped with one at a random index up to its own.
std::vector<int> shuffledOrder(Engine& e, int n) {
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    e.random.seed(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int i = n - 1; i >= 1; --i) {
        const int j = static_cast<int>(roundHalfEven(fraction(e.random) * i));
        std::swap(order[i], order[j]);
    }
    return order;
}

// The new order for an order word; nullopt when nothing is to change (or an
// error was reported).
std::optional<std::vector<int>> orderFor(Engine& e, const QString& word, SortJob& job) {
    const int n = static_cast<int>(job.items.size());
    if (word == QStringLiteral("小さい順")) return numericOrder(job.keys, false);
    if (word == QStringLiteral("大きい順")) return numericOrder(job.keys, true);
    if (word == QStringLiteral("名前順")) {
        // Items that are their own keys and compare equal are the same text, so
        // any sort gives the Shell sort's result; rows of a table are not.
        if (job.separator != kCrLf) return sortedOrder(job.keys);
        return shellOrder(job.keys);
    }
    if (word == QStringLiteral("漢字順")) {
        if (!readingsOf(e, job.keys)) return std::nullopt;
        return shellOrder(job.keys);
    }
    if (word == QStringLiteral("逆") || word == QStringLiteral("降順")) {
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) order[i] = n - 1 - i;
        return order;
    }
    if (word == QStringLiteral("ランダム") || word == QStringLiteral("適当"))
        return shuffledOrder(e, n);
    return std::nullopt;
}

// Names the variable and the column; a name that is no variable but holds "の"
// is «表の２列目».
void nameVariable(Engine& e, SortJob& job) {
    job.variable = e.objectOperand;
    const QString no = QStringLiteral("の");
    const int at = job.variable.indexOf(no);
    if (e.getVariable(job.variable) != kNotFound || at < 0) return;
    const QString columnText = dropRight(job.variable.mid(at + no.size()), 2);
    job.variable = job.variable.left(at);
    job.column = toInt32(e.evaluateNumber(columnText));
}

// Splits the value into items and keys; false after reporting a row without
// the column.
bool splitValue(Engine& e, QString value, SortJob& job) {
    if (value.endsWith(kCrLf)) value.chop(2);
    if (value.contains(kVerticalTab)) {
        job.separator = kVerticalTab;
    } else if (value.contains(kCrLf)) {
        job.separator = kCrLf;
    } else {
        value.replace(u'、', u',').replace(u'，', u',');
        job.separator = QStringLiteral(",");
    }
    job.items = value.split(job.separator);
    if (job.separator != kCrLf) {
        job.keys = job.items;
        return true;
    }
    job.keys.reserve(job.items.size());
    for (const QString& row : job.items) {
        if (row.isEmpty()) {
            job.keys << QString();
            continue;
        }
        const QStringList columns = row.split(u',');
        if (job.column < 1 || job.column > columns.size()) {
            e.reportError(QString::number(job.column) + QStringLiteral("列目はありません。"),
                          kStyleInfo);
            return false;
        }
        job.keys << columns[job.column - 1];
    }
    return true;
}

// «Ａを小さい順に並び替え», «表の２列目を名前順に並び替え»
void sortStatement(Engine& e) {
    SortJob job;
    nameVariable(e, job);
    const QString value = e.getVariable(job.variable);
    if (value == kNotFound) return;
    const QString word = e.evaluateValue(e.targetOperand);
    if (!splitValue(e, value, job)) return;
    const auto order = orderFor(e, word, job);
    if (!order) return;
    QStringList sorted;
    sorted.reserve(job.items.size());
    for (int i : *order) sorted << job.items[i];
    e.setVariable(job.variable, sorted.join(job.separator));
}

const StatementEntry kStatements[] = {{36, sortStatement}};

}  // namespace

void registerSortHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
