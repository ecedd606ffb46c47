// The engine's side of value expressions: the cache of compiled operand texts,
// and the resolution of names in the order the language fixes — variable,
// table name, function or named constant, property, procedure used as a
// function.
#include "core/engine.h"
#include "core/expression.h"

namespace vel {

namespace {
// Operand texts of handlers are compiled once; statements built at run time
// could grow the cache without end, so it starts again past this size.
constexpr int kMaxCachedExpressions = 50000;
}  // namespace

Value Engine::evaluateToValue(const QString& text) {
    if (text.isEmpty()) return Value();
    auto it = expressionCache_.constFind(text);
    ExprPtr expr;
    if (it != expressionCache_.constEnd()) {
        expr = *it;
    } else {
        if (expressionCache_.size() > kMaxCachedExpressions) expressionCache_.clear();
        expr = compileExpression(*this, text);
        expressionCache_.insert(text, expr);
    }
    return evaluate(*this, *expr);
}

QString Engine::evaluateValue(const QString& text) {
    return evaluateToValue(text).text();
}

QStringList Engine::argumentValues(const QString& argument, int count) {
    QStringList values;
    values.reserve(count);
    if (callingRef_ && &callingRef_->argument == &argument) {
        // The reference outlives this call: the expression holding it is
        // kept alive by whoever is evaluating it.
        const NameRef& r = *callingRef_;
        if (!r.argumentPartsReady) {
            for (const QString& part : splitTopLevel(argument))
                r.argumentParts.push_back(part.isEmpty() ? nullptr
                                                         : compileExpression(*this, part));
            r.argumentPartsReady = true;
        }
        const std::vector<ExprPtr>& parts = r.argumentParts;
        for (int i = 0; i < count; ++i) {
            const bool given = i < static_cast<int>(parts.size()) && parts[i];
            values << (given ? evaluate(*this, *parts[i]).text() : QString());
        }
        return values;
    }
    const QStringList raw = splitTopLevel(argument);
    for (int i = 0; i < count; ++i) values << (i < raw.size() ? evaluateValue(raw[i]) : QString());
    return values;
}

double Engine::evaluateArithmetic(const QString& text) {
    // Kept apart from the operand cache: the same text read as a whole
    // expression may not be arithmetic.
    const QString key = QChar(1) + text;
    auto it = expressionCache_.constFind(key);
    ExprPtr expr = it != expressionCache_.constEnd() ? *it : compileArithmeticOnly(*this, text);
    if (it == expressionCache_.constEnd()) expressionCache_.insert(key, expr);
    return evaluate(*this, *expr).number();
}

QString Engine::evaluateNameRef(const NameRef& r) {
    // Calls and elements nested in one another beyond the native stack are
    // reported, not a crash (plain variables never reach here).
    if (stackExhausted()) {
        reportTooDeep(r.name);
        return QString();
    }
    if (r.variableId >= 0) {
        if (const Value* v = findVariable(r.variableId))
            return r.argument.isEmpty() ? v->text()
                                        : readElementOf(r.variableId, r.argument, r.name);
    }
    if (!tableNameStore_.isEmpty()) {
        if (const QString* v = tableNameStore_.find(r.name)) return *v;
    }
    if (r.resolvedFor != vocabGeneration_) {
        r.function = vocab_.functionTable().find(r.name);
        r.constant = r.function ? QString() : vocab_.tableValue(205, r.name);
        r.isConstant = !r.function && !r.constant.isEmpty();
        r.resolvedFor = vocabGeneration_;
    }
    if (r.function) {
        if (!r.function->function) {
            if (provideHandlers()) return evaluateNameRef(r);
            reportNotAvailable(r.name);
            return QString();
        }
        ensureOperands();
        const NameRef* outer = callingRef_;
        callingRef_ = &r;
        QString value = r.function->function(*this, r.argument);
        callingRef_ = outer;
        return value;
    }
    if (r.isConstant) return r.constant;

    ensureOperands();
    const QString property = objects_->readProperty(r.text, true);
    if (property != kNotFound) return property;

    if (procedureTable.contains(r.name)) {
        if (!r.argument.isEmpty()) {
            setVariable(r.name, evaluateList(r.argument, true));
            lastResult = r.argument;
        }
        if (procedureCall(r.name)) {
            QString value = getVariable(r.name);
            deleteVariable(r.name);
            return value == kNotFound ? QString() : value;
        }
    }
    if (!r.name.isEmpty() && !r.argument.isEmpty()) reportError(6, kStyleInfo, r.name);
    return r.text;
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
    if (!entry->function) {
        if (provideHandlers()) return callFunction(name, argument, hasArgument, testOnly);
        reportNotAvailable(name);
        return QString();
    }
    ensureOperands();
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
    KeyMap<QString> saved = std::move(tableNameStore_);
    tableNameStore_ = KeyMap<QString>();
    for (const auto& [name, value] : vocab_.tableRows(tableId)) tableNameStore_.add(name, value);
    const QString result = evaluateValue(text);
    tableNameStore_ = std::move(saved);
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
