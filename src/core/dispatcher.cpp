// Running one compiled statement: an assignment goes to a property, a system
// item or a variable; a "もし" line to its condition; anything else to the
// handler or procedure its verb resolves to. The resolution is made once and
// kept while the vocabulary, the aliases and the procedures stay as they were.
#include <new>
#include <utility>

#include "core/engine.h"
#include "core/program.h"

namespace vel {

namespace {
constexpr int kMaxCachedTexts = 20000;
}  // namespace

void Engine::runComnd(const QString& statement) {
    runText(statement);
}

Flow Engine::runText(const QString& statement) {
    auto it = textCache_.constFind(statement);
    std::shared_ptr<StatementList> list;
    if (it != textCache_.constEnd()) {
        list = *it;
    } else {
        if (textCache_.size() > kMaxCachedTexts) textCache_.clear();
        list = std::make_shared<StatementList>(compileStatements(*this, statement));
        textCache_.insert(statement, list);
    }
    return runStatements(*list);
}

Flow Engine::runStatements(const StatementList& list) {
    for (const auto& s : list) {
        const Flow f = runStatement(*s);
        if (stopRequested) return {FlowKind::Stop};
        if (f.kind != FlowKind::Next) return f;
    }
    return {};
}

Flow Engine::runStatement(CompiledStatement& s) {
    // Copying the operands costs more than running a simple statement: they
    // are copied only when something reads them.
    StatementScope scope(*this, s);
    if (stackExhausted()) {
        // Blocks, calls and sub-programs nested beyond the native stack end
        // the run with a report, whatever the process's stack limit.
        reportTooDeep(s.text.left(80));
        return {FlowKind::Stop};
    }
    try {
        switch (s.parsed.kind) {
            case ParsedStatement::Assignment:
                return runAssignment(s);
            case ParsedStatement::If:
                return runIf(s);
            case ParsedStatement::Statement:
                return dispatch(s);
        }
    } catch (const std::bad_alloc&) {
        // The statement asked for more memory than there is: it is reported
        // and skipped, and the run goes on.
        reportError(QStringLiteral("メモリが足りません。\\n%1"), kStyleError, s.text.left(80));
    }
    return {};
}

Flow Engine::callHandler(StatementHandler handler) {
    ensureOperands();
    pendingFlow_ = Flow();
    handler(*this);
    const Flow f = pendingFlow_;
    pendingFlow_ = Flow();
    if (stopRequested) return {FlowKind::Stop};
    return f;
}

const xxCmdData* Engine::systemItemOf(CompiledStatement& s) {
    if (s.resolvedVocabulary != vocabGeneration_) {
        s.systemItem = vocab_.systemItemTable().find(s.parsed.verb);
        s.resolvedVocabulary = vocabGeneration_;
    }
    return s.systemItem;
}

bool Engine::resolutionHolds(const CompiledStatement& s) const {
    return s.target != CompiledStatement::Target::None &&
           s.resolvedVocabulary == vocabGeneration_ && s.resolvedAliases == aliasGeneration_ &&
           s.resolvedProcedures == procedureGeneration_;
}

Flow Engine::runAssignment(CompiledStatement& s) {
    if (systemItemOf(s)) {
        if (!s.systemItem->statement) {
            // Number 0 is an item that accepts its value and does nothing.
            if (s.systemItem->num == 0) return {};
            if (provideHandlers()) return runAssignment(s);
            reportNotAvailable(s.parsed.verb);
            return {};
        }
        return callHandler(s.systemItem->statement);
    }
    // «ボタン1の名前は、「OK」», or «幅は、100» while "ついて" names a default object.
    if ((s.mayBeProperty || objects_->hasDefaultObject()) &&
        objects_->isSettableProperty(s.parsed.verb)) {
        ensureOperands();
        objects_->writeProperty(verb, objectOperand);
        return {};
    }
    if (s.targetId >= 0 &&
        (assignInPlace(s.targetId, *s.value) || appendInPlace(s.targetId, *s.value)))
        return {};
    // The name is the compiled one: evaluating the value may run procedures
    // that change the operand slots.
    Value value = evaluate(*this, *s.value);
    if (s.targetId >= 0)
        assignVariable(s.targetId, std::move(value));
    else
        setVariable(s.parsed.verb, value.text());
    return {};
}

Flow Engine::runIf(CompiledStatement& s) {
    const CompiledIf& f = *s.ifLine;
    if (f.form.error) {
        reportError(f.form.error, kStyleWarning);
        return {};
    }
    bool result = ifConditionHolds(f);
    if (stopRequested) return {FlowKind::Stop};
    if (!f.form.whenTrue.isEmpty() || !f.form.whenFalse.isEmpty())
        return runStatements(result ? f.whenTrue : f.whenFalse);
    if (f.form.negated) result = !result;
    return runIfBlock(result);
}

Flow Engine::dispatch(CompiledStatement& s) {
    using Target = CompiledStatement::Target;
    // Runs what the statement resolved to, the first time and every time after.
    auto runTarget = [this, &s]() -> Flow {
        switch (s.target) {
            case Target::Handler:
                return callHandler(s.handler);
            case Target::WholeProcedure:
                lastResult.clear();
                callProcedure(s.procedure, nullptr, s.namedByVerb);
                break;
            case Target::VerbProcedure:
                lastResult = s.beforeWo;
                callProcedure(s.procedure, nullptr, true);
                break;
            case Target::None:
                return {};
        }
        return stopRequested ? Flow{FlowKind::Stop} : Flow{};
    };
    if (resolutionHolds(s)) return runTarget();

    const Resolution r = resolveStatement(s);
    const QString& word = s.parsed.verb;
    if (!r.listed) {
        // A word the vocabulary does not list starts with no "それ" of its own.
        lastResult.clear();
    }
    if (s.target != Target::None) return runTarget();
    if (!r.found) {
        ensureOperands();
        if (objects_->offerBrowserCommand(objectOperand, word)) {
            s.resolvedVocabulary = -1;  // asked again next time
            return stopRequested ? Flow{FlowKind::Stop} : Flow{};
        }
    }
    s.resolvedVocabulary = -1;  // reported every time it runs
    if (word == QStringLiteral("\r")) return {};
    if (r.found && provideHandlers()) return dispatch(s);
    if (r.found) {
        reportNotAvailable(r.word);
        return {};
    }
    reportError(1, kStyleInfo, word.isEmpty() ? s.text : word);
    return {};
}

Engine::Resolution Engine::resolveStatement(CompiledStatement& s) {
    using Target = CompiledStatement::Target;
    // The lookup order: handler cache (aliases included), statement word,
    // procedure by the whole text, procedure by the verb, the first statement
    // word the verb contains. Only looks: nothing runs, nothing is loaded.
    const QString& word = s.parsed.verb;
    s.target = Target::None;
    s.resolvedVocabulary = vocabGeneration_;
    s.resolvedAliases = aliasGeneration_;
    s.resolvedProcedures = procedureGeneration_;
    Resolution r;
    r.word = word;
    StatementHandler handler = handlerCache_.value(word, nullptr);
    r.found = r.listed = handler != nullptr;
    if (!r.found) {
        if (const xxCmdData* entry = vocab_.statementTable().find(word)) {
            handler = entry->statement;
            r.found = r.listed = true;
        }
    }
    if (!r.found) {
        if (const auto* whole = procedureTable.find(s.text)) {
            s.target = Target::WholeProcedure;
            s.procedure = *whole;
            s.namedByVerb = foldKey(word) == foldKey(s.procedure->name);
            return r;
        }
        if (const auto* byVerb = procedureTable.find(word)) {
            s.target = Target::VerbProcedure;
            s.procedure = *byVerb;
            return r;
        }
        // A verb stands last: «…へLHA非表示で圧縮» compresses, though "表示"
        // comes first in the vocabulary. A word the verb ends with wins over
        // one it merely contains.
        const KeyMap<xxCmdData>::Entry* contained = nullptr;
        for (const auto& e : vocab_.statementTable().entries()) {
            if (!e.alive || e.name.isEmpty() || !word.contains(e.name)) continue;
            if (!contained) contained = &e;
            if (word.endsWith(e.name)) {
                contained = &e;
                break;
            }
        }
        if (contained) {
            handler = contained->value.statement;
            r.word = contained->name;
            r.found = true;
        }
    }
    if (handler) {
        handlerCache_.insert(word, handler);
        s.handler = handler;
        s.target = Target::Handler;
    }
    return r;
}

std::shared_ptr<void>* Engine::statementDataSlot(const void* tag) {
    if (!current_ || current_->parsed.objectOperand.constData() != objectOperand.constData())
        return nullptr;
    if (current_->handlerDataTag != tag) {
        current_->handlerData.reset();
        current_->handlerDataTag = tag;
    }
    return &current_->handlerData;
}

void Engine::reportTooDeep(const QString& detail) {
    reportError(QStringLiteral("入れ子が深すぎます。\\n%1"), kStyleError, detail);
    stopRequested = true;
}

void Engine::reportNotAvailable(const QString& word) {
    reportError(QStringLiteral("「%1」はこの版ではまだ使えません。"), kStyleInfo, word);
}

void Engine::addAlias(const QString& word, StatementHandler handler) {
    aliases_.insert(word, handler);
    handlerCache_.insert(word, handler);
    ++aliasGeneration_;
    ++resolutionStamp_;
}

}  // namespace vel
