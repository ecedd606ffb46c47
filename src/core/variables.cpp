// Variables and arrays. Every value is text; an array is a text with "," between
// elements and CR LF between rows, and indexing reads or rewrites one element.
#include "core/engine.h"

namespace vel {

namespace {

QString normaliseCommas(QString s) {
    s.replace(u'、', u',');
    s.replace(u'，', u',');
    return s;
}

}  // namespace

QString Engine::getVariable(const QString& name) const {
    if (name.isEmpty()) return kNotFound;
    if (!localVariables.isEmpty())
        if (const QString* v = localVariables.find(name)) return *v;
    if (const QString* v = globalVariables.find(name)) return *v;
    return kNotFound;
}

void Engine::deleteVariable(const QString& name) {
    globalVariables.remove(name);
}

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
        int row = 0, column = 0;
        bool escape = true;
        auto asIndex = [](const QString& s, int def) {
            auto n = parseNumber(s);
            return n ? static_cast<int>(toInt32(*n)) : def;
        };
        if (!second.isEmpty()) {
            hasRow = true;
            row = asIndex(first, 1) - 1;
            column = asIndex(second, 1) - 1;
            if (column == -1) {
                column = 0;
                escape = false;
            }
        } else {
            column = asIndex(first, 1) - 1;
            escape = !first.isEmpty();
        }
        const QString element = escape ? escapeSeparators(value) : value;

        QStringList rows;
        QString working = current;
        if (hasRow) {
            if (row < -1) {
                reportError(37, kStyleWarning, name);
                return;
            }
            rows = current.split(kCrLf);
            while (rows.size() <= row) rows << QString();
            working = rows[std::max(row, 0)];
        }
        QStringList items = normaliseCommas(working).split(u',');
        if (column < -1) {
            reportError(37, kStyleWarning, name);
            return;
        }
        if (column >= 0) {
            while (items.size() <= column) items << QString();
            items[column] = element;
        }
        working = items.join(u',');
        if (hasRow) {
            rows[std::max(row, 0)] = working;
            working = rows.join(kCrLf);
        }
        stored = working;
        name = base;
    }
    if (!localVariables.isEmpty())
        if (QString* v = localVariables.find(name)) {
            *v = stored;
            return;
        }
    globalVariables.set(name, stored);
}

QString Engine::readElement(const QString& value, const QString& indexText, const QString& name) {
    const QStringList idx = splitArguments(indexText, true);
    auto asIndex = [](const QString& s, int def) {
        auto n = parseNumber(s);
        return n ? static_cast<int>(toInt32(*n)) : def;
    };
    const QString first = idx.value(0);
    const QString second = idx.size() > 1 ? idx[1] : QStringLiteral("-1");
    QString working = value;
    int column;
    if (second != QStringLiteral("-1")) {
        const int row = asIndex(first, 1) - 1;
        column = asIndex(second, 1) - 1;
        const QStringList rows = value.split(kCrLf);
        if (row < -1) {
            reportError(37, kStyleWarning, name);
            return QString();
        }
        if (row >= rows.size()) return QString();
        working = rows[std::max(row, 0)];
    } else {
        column = asIndex(first, 1) - 1;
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
    if (e.lineIndexProc == 0) {
        e.reportError(QStringLiteral("「ここだけの変数」は、手順の中でのみ有効です。\\n"
                                     "VELnovaではグローバル変数の宣言は、必要ありません。"),
                      kStyleError);
        return;
    }
    for (const QString& raw : splitTopLevel(e.objectOperand)) {
        const QString name = trimBlanks(raw);
        if (!name.isEmpty() && !e.localVariables.contains(name))
            e.localVariables.add(name, QString());
    }
}

const StatementEntry kSystemItems[] = {{35, localOnly}};

}  // namespace

void registerVariableHandlers(HandlerTables& t) {
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
