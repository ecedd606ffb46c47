// Statement dispatch: one statement text is split at "。", parsed, and routed to
// a system item, a variable, a handler, a procedure or the unknown-statement
// report.
#include "core/engine.h"

namespace vel {

void Engine::runComnd(const QString& statement) {
    if (statement.isEmpty()) return;
    QString text = statement;
    if (text.contains(QStringLiteral("｝｛")))
        text.replace(QStringLiteral("｝｛"), QStringLiteral("＆"));

    int comment = text.indexOf(u'’');
    if (comment < 0) comment = text.indexOf(u'\'');
    if (comment >= 0 && !isInsideBrackets(text, comment + 1, QStringLiteral("（(「［"),
                                          QStringLiteral("）)」］"))) {
        text = text.left(comment);
        if (text.isEmpty()) return;
    }
    text = trimBlanks(text);
    if (text.isEmpty()) return;

    if (text.contains(u'。')) {
        const int stop = findLastTopLevel(text, QStringLiteral("。"));
        if (stop > 0) {
            const QString head = text.left(stop - 1);
            if (!head.contains(QStringLiteral("なら"))) {
                runComnd(head);
                if (stopRequested || leaveProcedure) return;
                runComnd(text.mid(stop));
                return;
            }
        }
    }
    dispatchParsedStatement(text);
}

bool Engine::dispatchParsedStatement(const QString& text) {
    const int kind = parse(text);
    if (kind < 0) return true;
    if (kind == 1) {
        if (const xxCmdData* item = vocab_.systemItemTable().find(verb)) {
            if (item->statement) item->statement(*this);
            return true;
        }
        setVariable(verb, evaluateValue(objectOperand));
        return true;
    }

    StatementHandler handler = handlerCache.value(verb, nullptr);
    bool found = handler != nullptr;
    if (!found) {
        if (const xxCmdData* entry = vocab_.statementTable().find(verb)) {
            handler = entry->statement;
            found = true;
        }
    }
    if (!found) {
        lastResult.clear();
        if (procedureCall(text)) return true;
        const int wo = text.lastIndexOf(u'を');
        lastResult = wo >= 0 ? text.left(wo) : QString();
        if (procedureCall(verb)) return true;
        lastResult.clear();
        for (const auto& e : vocab_.statementTable().entries()) {
            if (e.alive && !e.name.isEmpty() && verb.contains(e.name)) {
                handler = e.value.statement;
                found = true;
                break;
            }
        }
        if (!found && objects_->offerBrowserCommand(objectOperand, verb)) return true;
    }
    if (found && handler) handlerCache.insert(verb, handler);

    if (handler) {
        handler(*this);
        return true;
    }
    if (verb == QStringLiteral("\r")) return true;
    reportError(1, kStyleInfo, verb.isEmpty() ? text : verb);
    return false;
}

}  // namespace vel
