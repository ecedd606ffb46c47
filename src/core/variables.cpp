// Variables and arrays. Every value is text; an array is a text with "," between
// elements and CR LF between rows, and indexing reads or rewrites one element.
#include <QVarLengthArray>
#include <cmath>
#include <optional>

#include "core/engine.h"
#include "core/procedure_body.h"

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

void Engine::growGlobals(int size) {
    globals_.resize(static_cast<std::size_t>(size));
    globalCount_ = size;
}

bool Engine::appendToVariable(int id, const Expr& value) {
    if (value.inner.size() < 2 || value.inner.front()->plainVariable != id) return false;
    Value* target = findLocal(id);
    GlobalSlot* global = nullptr;
    if (!target) {
        if (!findVariable(id)) return false;
        global = &globals_[static_cast<std::size_t>(id)];
        target = &global->value;
    }
    // The parts are read before the variable changes, as a join reads them
    // (one of them may be the variable itself).
    QVarLengthArray<Value, 4> parts;
    qint64 length = target->text().size();
    for (std::size_t k = 1; k < value.inner.size(); ++k) {
        Value& part = parts.emplace_back();
        if (!evaluateQuietly(*this, *value.inner[k], &part)) return false;
        length += part.text().size();
    }
    // Too long: the join reports it.
    if (length > kMaxTextLength) return false;
    QString& text = target->editText();
    for (const Value& part : parts) text += part.text();
    if (global) global->version = ++nextVersion_;
    return true;
}

void Engine::declareLocal(const QString& name) {
    declareLocal(variableId(name));
}

QString Engine::getVariable(const QString& name) const {
    if (name.isEmpty()) return kNotFound;
    const Value* v = findVariable(variableId(name));
    return v ? v->text() : kNotFound;
}

void Engine::deleteVariable(const QString& name) {
    deleteVariable(variableId(name));
}

void Engine::deleteVariable(int id) {
    if (id >= 0 && id < static_cast<int>(globals_.size())) globals_[id] = GlobalSlot();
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
        if (escape && column >= 0 && (!hasRow || row >= 0) &&
            writeElementIndexed(variableId(base), hasRow ? row : -1, column, element))
            return;
        QString current = getVariable(base);
        if (current == kNotFound) current.clear();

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

namespace {

// A read index: 0-based row and column (a row of -1 is the language's row 0)
// and, when it is out of every array's reach, the error to report.
struct ReadIndex {
    int error = 0;
    bool hasRow = false;
    qint64 row = -1, column = 0;
};

ReadIndex parseReadIndex(Engine& e, const QString& indexText) {
    const QStringList idx = e.splitArguments(indexText, true);
    const QString first = idx.value(0);
    const QString second = idx.size() > 1 ? idx[1] : QStringLiteral("-1");
    const auto firstIndex = readIndex(first, 1);
    const auto secondIndex = readIndex(second, 1);
    ReadIndex r;
    if (!firstIndex || !secondIndex) {
        r.error = indexOverflow(first, second);
        return r;
    }
    if (second != QStringLiteral("-1")) {
        r.hasRow = true;
        r.row = *firstIndex - 1;
        r.column = *secondIndex - 1;
        if (r.row < -1) r.error = 37;
    } else {
        r.column = *firstIndex - 1;
    }
    return r;
}

// The element by splitting the text, for every index the array index does
// not serve (whole rows, row 0).
QString readBySplitting(Engine& e, const QString& value, const ReadIndex& at, const QString& name) {
    QString working = value;
    if (at.hasRow) {
        const QStringList rows = value.split(kCrLf);
        if (at.row >= rows.size()) return QString();
        working = rows[std::max<qint64>(at.row, 0)];
    }
    working = normaliseCommas(working);
    if (at.column == -1) return working;
    if (at.column < -1) {
        e.reportError(37, kStyleWarning, name);
        return QString();
    }
    const QStringList items = working.split(u',');
    if (at.column >= items.size()) return QString();
    return unescapeSeparators(items[at.column]);
}

}  // namespace

QString Engine::readElement(const QString& value, const QString& indexText, const QString& name) {
    const ReadIndex at = parseReadIndex(*this, indexText);
    if (at.error) {
        reportError(at.error, kStyleWarning, name);
        return QString();
    }
    return readBySplitting(*this, value, at, name);
}

QString Engine::readElementOf(int id, const QString& indexText, const QString& name) {
    const ReadIndex at = parseReadIndex(*this, indexText);
    if (at.error) {
        reportError(at.error, kStyleWarning, name);
        return QString();
    }
    // Found after the index is evaluated: that may have run a procedure that
    // changed the array or added variables.
    const Value* value = findVariable(id);
    if (!value) return QString();
    const bool global = id < static_cast<int>(globals_.size()) && &globals_[id].value == value;
    if (global && at.column >= 0 && (!at.hasRow || at.row >= 0))
        return arrayIndexOf(id).read(value->text(), at.hasRow ? at.row : -1, at.column);
    return readBySplitting(*this, value->text(), at, name);
}

ArrayIndex& Engine::arrayIndexOf(int id) {
    // An index per array a script works on at a time; a script that indexes
    // many different variables only rebuilds more often.
    if (arrayIndexes_.size() > 16 && !arrayIndexes_.count(id)) arrayIndexes_.clear();
    std::unique_ptr<ArrayIndex>& index = arrayIndexes_[id];
    if (!index) index = std::make_unique<ArrayIndex>();
    const GlobalSlot& slot = globals_[id];
    if (index->version == 0 || index->version != slot.version) {
        index->build(slot.exists() ? slot.value.text() : QString());
        index->version = slot.version;
    }
    return *index;
}

bool Engine::writeElementIndexed(int id, qint64 row, qint64 column, const QString& element) {
    if (findLocal(id)) return false;
    if (id >= globalCount_) growGlobals(id + 1);
    if (!globals_[id].exists()) globals_[id].value = Value();
    ArrayIndex& index = arrayIndexOf(id);
    GlobalSlot& slot = globals_[id];
    if (!index.write(slot.value.editText(), row, column, element)) {
        index.version = 0;
        return false;
    }
    slot.version = index.version = ++nextVersion_;
    return true;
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
    // The names of a compiled line are read, and their variables found, once.
    struct Names {
        bool ready = false;
        std::vector<int> ids;
    };
    Names* cached = e.statementData<Names>();
    Names local;
    Names& names = cached ? *cached : local;
    if (!names.ready) {
        names.ids = localVariableIds(e, e.objectOperand);
        names.ready = true;
    }
    for (const int id : names.ids) e.declareLocal(id);
}

const StatementEntry kSystemItems[] = {{35, localOnly}};

}  // namespace

void registerVariableHandlers(HandlerTables& t) {
    t.addSystemItems(kSystemItems);
}

bool isLocalsHandler(StatementHandler handler) {
    return handler == localOnly;
}

std::vector<int> localVariableIds(Engine& e, const QString& names) {
    std::vector<int> ids;
    for (const QString& raw : splitTopLevel(names)) {
        const QString name = trimBlanks(raw);
        if (!name.isEmpty()) ids.push_back(e.variableId(name));
    }
    return ids;
}

}  // namespace vel
