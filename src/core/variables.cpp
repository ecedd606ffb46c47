// Variables and arrays. Every value is text; an array is a text with "," between
// elements and CR LF between rows, and indexing reads or rewrites one element.
#include <cmath>
#include <optional>

#include "core/engine.h"

namespace vel {

namespace {

QString normaliseCommas(QString s) {
    s.replace(u'、', u',');
    s.replace(u'，', u',');
    return s;
}

}  // namespace

int Engine::variableId(const QString& name) const {
    auto it = idsBySpelling_.constFind(name);
    if (it != idsBySpelling_.constEnd()) return *it;
    const QString key = foldKey(name);
    auto k = idsByKey_.constFind(key);
    const int id = k != idsByKey_.constEnd() ? *k : static_cast<int>(idsByKey_.size());
    if (k == idsByKey_.constEnd()) idsByKey_.insert(key, id);
    // Names built at run time could grow this without end; the folded index
    // above stays exact, this one only saves the folding.
    if (idsBySpelling_.size() < 200000) idsBySpelling_.insert(name, id);
    return id;
}

const Value* Engine::findVariable(int id) const {
    if (frameDepth_ > 0)
        for (const auto& [local, value] : frames_[frameDepth_ - 1].locals)
            if (local == id) return &value;
    if (id >= 0 && id < static_cast<int>(globals_.size()) && globals_[id].exists)
        return &globals_[id].value;
    return nullptr;
}

Value* Engine::findLocal(int id) {
    if (frameDepth_ > 0)
        for (auto& [local, value] : frames_[frameDepth_ - 1].locals)
            if (local == id) return &value;
    return nullptr;
}

void Engine::assignVariable(int id, Value value) {
    if (Value* local = findLocal(id)) {
        *local = std::move(value);
        return;
    }
    if (id >= static_cast<int>(globals_.size())) globals_.resize(id + 1);
    globals_[id].value = std::move(value);
    globals_[id].exists = true;
}

void Engine::declareLocal(const QString& name) {
    if (frameDepth_ == 0) return;
    const int id = variableId(name);
    if (!findLocal(id)) frames_[frameDepth_ - 1].locals.emplace_back(id, Value());
}

QString Engine::getVariable(const QString& name) const {
    if (name.isEmpty()) return kNotFound;
    const Value* v = findVariable(variableId(name));
    return v ? v->text() : kNotFound;
}

void Engine::deleteVariable(const QString& name) {
    const int id = variableId(name);
    if (id < static_cast<int>(globals_.size())) globals_[id] = GlobalSlot();
}

namespace {

// An index as the language reads it: 1-based, 0 or below for whole rows; an
// index past any array a script could hold is no index at all.
std::optional<qint64> readIndex(const QString& s, qint64 def) {
    if (s.isEmpty()) return def;
    auto n = parseNumber(s);
    if (!n) return def;
    const double r = std::nearbyint(*n);
    if (!(std::fabs(r) <= static_cast<double>(kMaxArrayEntries))) return std::nullopt;
    return static_cast<qint64>(r);
}

// The error of an index out of every array's reach: 37 below zero, 31 above.
int indexOverflow(const QString& first, const QString& second) {
    const bool negative =
        toNumber(first) < 0 || (second != QStringLiteral("-1") && toNumber(second) < 0);
    return negative ? 37 : 31;
}

}  // namespace

void Engine::setVariable(const QString& nameText, const QString& value) {
    QString name = nameText;
    QString stored = value;
    int open = name.indexOf(u'（');
    if (open < 0) open = name.indexOf(u'(');
    if (open >= 0) {
        int close = name.indexOf(u'）');
        if (close < 0) close = name.indexOf(u')');
        if (close < 0) {
            reportError(23, kStyleWarning, name);
            return;
        }
        const QStringList idx = splitArguments(name.mid(open + 1, close - open - 1), true);
        const QString first = idx.value(0), second = idx.value(1);
        const QString base = name.left(open);
        QString current = getVariable(base);
        if (current == kNotFound) current.clear();

        bool hasRow = false;
        qint64 row = 0, column = 0;
        bool escape = true;
        const auto firstIndex = readIndex(first, 1);
        const auto secondIndex = readIndex(second, 1);
        if (!firstIndex || !secondIndex) {
            reportError(indexOverflow(first, second), kStyleWarning, name);
            return;
        }
        if (!second.isEmpty()) {
            hasRow = true;
            row = *firstIndex - 1;
            column = *secondIndex - 1;
            if (column == -1) {
                column = 0;
                escape = false;
            }
        } else {
            column = *firstIndex - 1;
            escape = !first.isEmpty();
        }
        if (row < -1 || column < -1) {
            reportError(37, kStyleWarning, name);
            return;
        }
        const QString element = escape ? escapeSeparators(value) : value;

        QStringList rows;
        QString working = current;
        if (hasRow) {
            rows = current.split(kCrLf);
            while (rows.size() <= row) rows << QString();
            working = rows[std::max<qint64>(row, 0)];
        }
        QStringList items = normaliseCommas(working).split(u',');
        if (column >= 0) {
            while (items.size() <= column) items << QString();
            items[column] = element;
        }
        working = items.join(u',');
        if (hasRow) {
            rows[std::max<qint64>(row, 0)] = working;
            working = rows.join(kCrLf);
        }
        stored = working;
        name = base;
    }
    assignVariable(variableId(name), Value(stored));
}

QString Engine::readElement(const QString& value, const QString& indexText, const QString& name) {
    const QStringList idx = splitArguments(indexText, true);
    const QString first = idx.value(0);
    const QString second = idx.size() > 1 ? idx[1] : QStringLiteral("-1");
    const auto firstIndex = readIndex(first, 1);
    const auto secondIndex = readIndex(second, 1);
    if (!firstIndex || !secondIndex) {
        reportError(indexOverflow(first, second), kStyleWarning, name);
        return QString();
    }
    QString working = value;
    qint64 column;
    if (second != QStringLiteral("-1")) {
        const qint64 row = *firstIndex - 1;
        column = *secondIndex - 1;
        if (row < -1) {
            reportError(37, kStyleWarning, name);
            return QString();
        }
        const QStringList rows = value.split(kCrLf);
        if (row >= rows.size()) return QString();
        working = rows[std::max<qint64>(row, 0)];
    } else {
        column = *firstIndex - 1;
    }
    working = normaliseCommas(working);
    if (column == -1) return working;
    if (column < -1) {
        reportError(37, kStyleWarning, name);
        return QString();
    }
    const QStringList items = working.split(u',');
    if (column >= items.size()) return QString();
    return unescapeSeparators(items[column]);
}

QStringList Engine::arrayElements(const QString& arrayText, int column) {
    if (column <= 0) return normaliseCommas(arrayText).split(u',');
    QStringList out;
    for (const QString& row : arrayText.split(kCrLf)) {
        const QStringList items = normaliseCommas(row).split(u',');
        out << items.value(column - 1);
    }
    return out;
}

namespace {

// «ここだけの変数は、a、b»: declares local variables of the running procedure.
void localOnly(Engine& e) {
    if (!e.inProcedure()) {
        e.reportError(QStringLiteral("「ここだけの変数」は、手順の中でのみ有効です。\\n"
                                     "VELnovaではグローバル変数の宣言は、必要ありません。"),
                      kStyleError);
        return;
    }
    // The names of a compiled line are read once.
    struct Names {
        bool ready = false;
        QStringList names;
    };
    Names* cached = e.statementData<Names>();
    Names local;
    Names& names = cached ? *cached : local;
    if (!names.ready) {
        for (const QString& raw : splitTopLevel(e.objectOperand)) {
            const QString name = trimBlanks(raw);
            if (!name.isEmpty()) names.names << name;
        }
        names.ready = true;
    }
    for (const QString& name : names.names) e.declareLocal(name);
}

const StatementEntry kSystemItems[] = {{35, localOnly}};

}  // namespace

void registerVariableHandlers(HandlerTables& t) {
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
