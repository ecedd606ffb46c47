// Value expressions: quoted text, numbers, joining with "＆", templates with
// embedded expressions, arithmetic, variables and array elements, built-in
// functions, named constants, object properties and procedures as functions.
#include "core/engine.h"

namespace vel {

namespace {

const QString kArithOps = QStringLiteral("＋－＊×／÷＾％￥+-*/^%\\");

bool isArithmetic(const QString& raw) {
    const QString text = stripEnclosing(raw, u'（', u'）');
    const int last = text.size() - 1;
    for (int i = 0; i < last; ++i) {
        if (!kArithOps.contains(text[i])) continue;
        if (!isInsideBrackets(text, i + 1, QStringLiteral("「（"), QStringLiteral("」）")))
            return true;
    }
    return false;
}

}  // namespace

QString Engine::evaluateValue(const QString& raw) {
    const QString text = trimBlanks(raw);
    if (text.isEmpty() || isNumeric(text)) return text;

    if (const int amp = text.indexOf(u'＆'); amp >= 0) {
        if (!isInsideBrackets(text, amp + 1, QStringLiteral("（(「"), QStringLiteral("）)」"))) {
            QString left = evaluateValue(text.left(amp));
            return left + evaluateValue(text.mid(amp + 1));
        }
    }

    const bool quoted = isQuoted(text);
    if (const int sq = text.indexOf(u'［'); sq >= 0) {
        if (quoted ||
            !isInsideBrackets(text, sq + 1, QStringLiteral("（("), QStringLiteral("）)"))) {
            QString result = text;
            int from = 0;
            while (true) {
                const int open = result.indexOf(u'［', from);
                if (open < 0) break;
                const int close = result.indexOf(u'］', open + 1);
                if (close < 0) break;
                const QString inner = result.mid(open + 1, close - open - 1);
                QString value = evaluateValue(inner);
                if (value == inner) value.clear();
                result.replace(open, close - open + 1, value);
                from = open + value.size();
            }
            return quoted ? result.mid(1, result.size() - 2) : result;
        }
    }
    if (quoted) return text.mid(1, text.size() - 2);

    if (isArithmetic(text)) return formatNumber(evaluateArithmetic(text));
    return evaluateIndexedOrCall(text);
}

QString Engine::evaluateIndexedOrCall(const QString& original) {
    QString text = stripEnclosing(original, u'（', u'）');
    text = stripEnclosing(text, u'(', u')');
    QString name = text;
    QString argument;
    bool hasArgument = false;
    int open = text.indexOf(u'（');
    if (open <= 0) open = text.indexOf(u'(');
    if (open > 0 && (text.endsWith(u'）') || text.endsWith(u')'))) {
        name = text.left(open);
        argument = text.mid(open + 1, text.size() - open - 2);
        hasArgument = true;
    }

    const QString variable = getVariable(name);
    if (variable != kNotFound) {
        return argument.isEmpty() ? variable : readElement(variable, argument, name);
    }
    if (!tableNameStore.isEmpty()) {
        if (const QString* v = tableNameStore.find(name)) return *v;
    }
    const QString fn = callFunction(name, argument, hasArgument);
    if (fn != kNotFound) return fn;

    const QString property = objects_->readProperty(text, true);
    if (property != kNotFound) return property;

    if (procedureTable.contains(name)) {
        if (!argument.isEmpty()) {
            setVariable(name, evaluateList(argument, true));
            lastResult = argument;
        }
        if (procedureCall(name)) {
            QString value = getVariable(name);
            deleteVariable(name);
            return value == kNotFound ? QString() : value;
        }
    }
    if (!name.isEmpty() && !argument.isEmpty()) reportError(6, kStyleInfo, name);
    return text;
}

QString Engine::callFunction(const QString& name, const QString& argument, bool hasArgument,
                             bool testOnly) {
    (void)hasArgument;
    const xxCmdData* entry = vocab_.functionTable().find(name);
    if (!entry) {
        const QString constant = vocab_.tableValue(205, name);
        return constant.isEmpty() ? kNotFound : constant;
    }
    if (testOnly) return QString();
    if (!entry->function) return QString();
    return entry->function(*this, argument);
}

QStringList Engine::splitArguments(const QString& text, bool evaluate) {
    QStringList parts = splitTopLevel(text);
    if (evaluate)
        for (QString& p : parts) p = evaluateValue(p);
    return parts;
}

QString Engine::evaluateList(const QString& text, bool evaluate) {
    QStringList parts = splitTopLevel(text);
    for (QString& p : parts) p = escapeSeparators(evaluate ? evaluateValue(p) : p);
    const QString joined = parts.join(u',');
    return parts.size() == 1 ? unescapeSeparators(joined) : joined;
}

QString Engine::evaluateWithTable(int tableId, const QString& text) {
    KeyMap<QString> saved = std::move(tableNameStore);
    tableNameStore = KeyMap<QString>();
    for (const auto& [name, value] : vocab_.tableRows(tableId)) tableNameStore.add(name, value);
    const QString result = evaluateValue(text);
    tableNameStore = std::move(saved);
    return result;
}

int Engine::resolveStyle(const QString& styleText) {
    if (trimBlanks(styleText).isEmpty()) return 0;
    QString v = evaluateWithTable(201, styleText);
    // A style name written in quotes reads like the bare name.
    if (!isNumeric(v)) v = evaluateWithTable(201, v);
    const auto n = parseNumber(v);
    return n ? toInt32(*n) : 0;
}

}  // namespace vel
