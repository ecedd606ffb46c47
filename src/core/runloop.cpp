// The program model and the walker: preparing the lines of a script, its shape
// and procedure index, and the one walker that runs the main program, the
// procedures and the bodies of every block statement over compiled lines.
#include <QDir>
#include <QVarLengthArray>
#include <utility>

#include "core/engine.h"
#include "core/procedure_body.h"
#include "core/program.h"
#include "platform/settings_store.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

const QString kProcedureHead = QStringLiteral("手順は");
const QString kEnd = QStringLiteral("終わり");

}  // namespace

bool Engine::runFile(const QString& fileName, qint32 accessNumber, bool continueRun) {
    programPath = fileName;
    QString text;
    if (!readTextFile(fileName, &text)) {
        reportError(201, kStyleError, fileName);
        return false;
    }
    run(text, accessNumber, fileName, continueRun);
    return true;
}

void Engine::run(const QString& programText, qint32 accessNumber, const QString& path,
                 bool continueRun) {
    QuenSys settings;
    const QString sec =
        trimBlanks(settings.getQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("True")));
    securitySetting = readTruthValue(sec);
    securityAsks = sec.compare(QStringLiteral("ask"), Qt::CaseInsensitive) == 0 ||
                   sec == QStringLiteral("確認");
    if (accessNumber == accessNumberOfToday()) trustedRun = true;

    if (!continueRun) {
        if (!path.isEmpty()) {
            programPath = path;
            const QString folder = folderOf(QDir(normalisePath(path)).absolutePath());
            if (!folder.isEmpty()) QDir::setCurrent(folder);
        }
        resetRunState();
    }
    ui_->processEvents();

    QString text = programText;
    text.remove(u'\t');
    text += kCrLf;
    text.replace(QStringLiteral("\r\nおわり\r\n"), QStringLiteral("\r\n終わり\r\n"));
    // A second pass catches two "おわり" lines in a row, which share a line break.
    text.replace(QStringLiteral("\r\nおわり\r\n"), QStringLiteral("\r\n終わり\r\n"));
    programLines = text.split(kCrLf);
    prepareLines();
    programChanged();

    walkMain();

    if (continueRun) {
        stopRequested = false;
    } else {
        endCleanup();
    }
    runState = RunState::Idle;
}

Flow Engine::walkMain() {
    bool outside = true;
    for (int i = 0; i < programLines.size();) {
        lineIndexMain = i;
        const QString& line = programLines[i];
        if (line.startsWith(kProcedureHead)) outside = false;
        Flow f;
        if (outside && !line.isEmpty() && !line.endsWith(u'：')) f = runProgramLine(i);
        if (programLines.value(i).startsWith(kEnd)) outside = true;
        // Nothing holds a compiled line between two top-level lines.
        if (callDepth_ == 0) {
            retired_.clear();
            retiredShapes_.clear();
            retiredBodies_.clear();
        }
        if (stopRequested) return {FlowKind::Stop};
        switch (f.kind) {
            case FlowKind::Resume:
            case FlowKind::Jump:
            case FlowKind::LeaveLoop:
            case FlowKind::LeaveIf:
            case FlowKind::LeaveProcedure:
                i = (f.line >= 0 ? f.line : i) + 1;
                break;
            default:
                ++i;
        }
    }
    return {};
}

Flow Engine::walkProcedure(const Procedure& proc) {
    ProcedureBody* body = proc.body.get();
    // A change of the program lines rebuilds the procedures, which moves the
    // stamp: the steps' line numbers stay valid while it stands.
    if (!body || body->stamp != resolutionStamp()) {
        // A running call of the procedure may still walk the old steps.
        if (proc.body) retiredBodies_.push_back(std::move(proc.body));
        proc.body = compileBody(proc);
        body = proc.body.get();
    }
    return runBody(*body);
}

Flow Engine::walkProcedureFrom(int first) {
    for (int i = first; i < programLines.size();) {
        if (stopRequested) return {FlowKind::Stop};
        const LineKind kind = shape_->lines[i].kind;
        if (kind == LineKind::ProcedureEnd) break;
        lineIndexProc = i;
        if (kind == LineKind::Empty || kind == LineKind::Label) {
            ++i;
            continue;
        }
        const Flow f = runProgramLine(i);
        switch (f.kind) {
            case FlowKind::Next:
                ++i;
                break;
            case FlowKind::Resume:
            case FlowKind::Jump:
            case FlowKind::LeaveLoop:
            case FlowKind::LeaveIf:
                i = (f.line >= 0 ? f.line : i) + 1;
                break;
            case FlowKind::LeaveProcedure:
                return {};
            case FlowKind::Stop:
                return f;
        }
    }
    return {};
}

Flow Engine::walkBlock(int first, int end) {
    // Leaving a "もし" block is carried past a loop body: the lines after it
    // still run, and the flow goes on to the block that consumes it.
    Flow carried;
    for (int i = first; i < end && i < programLines.size();) {
        if (stopRequested) return {FlowKind::Stop};
        const LineKind kind = shape_->lines[i].kind;
        if (kind == LineKind::Empty || kind == LineKind::Label || kind == LineKind::ProcedureEnd) {
            ++i;
            continue;
        }
        setCurrentLine(i);
        const Flow f = runProgramLine(i);
        if (const int next = nextInBlock(f, i, first - 1, end); next >= 0) {
            i = next;
            continue;
        }
        switch (f.kind) {
            case FlowKind::LeaveIf:
                carried = f;
                ++i;
                break;
            default:
                return f;
        }
    }
    return carried;
}

int Engine::nextInBlock(const Flow& f, int i, int opener, int end) const {
    switch (f.kind) {
        case FlowKind::Next:
            return i + 1;
        case FlowKind::Resume:
            return f.line + 1;
        case FlowKind::Jump:
            // At top level a jump inside a block does not leave it; inside a
            // procedure it continues at its label, leaving the block when the
            // label stands outside.
            if (!inProcedure()) return i + 1;
            return f.line > opener && f.line < end ? f.line + 1 : -1;
        default:
            return -1;
    }
}

void Engine::setCurrentLine(int line) {
    if (lineIndexProc != 0)
        lineIndexProc = line;
    else
        lineIndexMain = line;
}

Flow Engine::runProgramLine(int index) {
    // A line runs compiled every time but the first.
    const std::shared_ptr<CompiledLine>& slot = compiled_[index];
    return runStatements((slot ? slot.get() : compiledLine(index))->statements);
}

CompiledLine* Engine::compiledLine(int index) {
    std::shared_ptr<CompiledLine>& slot = compiled_[index];
    if (!slot) {
        slot = std::make_shared<CompiledLine>();
        slot->text = programLines[index];
        if (shape_->lines[index].kind == LineKind::IfElseIf) {
            // «他でもし　条件　なら»: a "もし" line of its own.
            auto s = std::make_shared<CompiledStatement>();
            s->text = slot->text;
            s->parsed.kind = ParsedStatement::If;
            s->parsed.verb = QStringLiteral("もし");
            s->parsed.objectOperand = slot->text.mid(4);
            s->parsed.statementText = slot->text;
            s->ifLine = compileIf(*this, s->parsed.objectOperand);
            slot->statements.push_back(std::move(s));
        } else {
            slot->statements = compileStatements(*this, slot->text);
        }
    }
    return slot.get();
}

void Engine::programChanged() {
    const int n = programLines.size();
    std::vector<std::shared_ptr<CompiledLine>> fresh(n);
    for (int i = 0; i < n && i < static_cast<int>(compiled_.size()); ++i) {
        if (compiled_[i] && compiled_[i]->text == programLines[i])
            fresh[i] = std::move(compiled_[i]);
    }
    // Lines of the old program may be running right now (the statement that
    // changed the program is one of them): they live until the walk is between
    // two top-level lines.
    for (auto& old : compiled_)
        if (old) retired_.push_back(std::move(old));
    compiled_ = std::move(fresh);
    retiredShapes_.push_back(shape_);
    shape_ = shapeOf(programLines);
    buildProcedureTable();
}

void Engine::prepareLines() {
    QString pending;
    int groupStart = -1;
    for (int j = 0; j < programLines.size(); ++j) {
        QString line = programLines[j];
        int cut = findTopLevel(0, line, QStringLiteral("’"));
        if (cut == 0) cut = findTopLevel(0, line, QStringLiteral("'"));
        if (cut > 0) line = line.left(cut - 1);
        const QString trimmedRight = trimRightBlanks(line);
        if (trimmedRight.endsWith(u'、')) {
            if (groupStart < 0) groupStart = j;
            pending += groupStart == j ? trimmedRight : trimBlanks(trimmedRight);
            programLines[j].clear();
            continue;
        }
        if (groupStart >= 0) {
            programLines[groupStart] = pending + trimBlanks(line);
            pending.clear();
            groupStart = -1;
            programLines[j].clear();
            continue;
        }
        programLines[j] = trimBlanks(line);
    }
    // A group still open at the end is dropped; its lines stay empty.
}

namespace {

// «手順は　名前（［a］を、［b］へ）»: the parameters and their particles.
void parseParameters(Engine& e, Procedure& p) {
    for (const QString& item : p.parameters.split(u',')) {
        const int open = item.indexOf(u'［');
        const int close = item.indexOf(u'］');
        Parameter param;
        if (close < 0) {
            p.malformed = true;
            param.particle = item;
        } else {
            param.particle = trimBlanks(item.mid(close + 1));
        }
        if (param.particle == QStringLiteral("に")) param.particle = QStringLiteral("へ");
        param.name = (open >= 0 && close > open) ? item.mid(open + 1, close - open - 1) : item;
        param.id = e.variableId(param.name);
        p.parsed.push_back(param);
    }
}

}  // namespace

void Engine::buildProcedureTable() {
    procedureTable.clear();
    ++procedureGeneration_;
    ++resolutionStamp_;
    for (int i = 0; i < programLines.size(); ++i) {
        const QString& line = programLines[i];
        if (!isProcedureHeading(line)) continue;
        const QString rest = line.mid(4);
        Procedure p;
        const int bracket = rest.indexOf(u'（');
        if (bracket >= 0) {
            QString params = rest.mid(bracket);
            params = stripEnclosing(params, u'（', u'）');
            params.replace(u'、', u',');
            params.replace(u'，', u',');
            p.parameters = params;
            p.name = rest.left(bracket);
            if (!params.isEmpty()) parseParameters(*this, p);
        } else {
            p.name = rest;
        }
        p.firstLine = i + 1;
        p.nameId = variableId(p.name);
        for (std::size_t k = 0; k < p.parsed.size(); ++k)
            for (std::size_t j = 0; j < k; ++j)
                if (p.parsed[j].id == p.parsed[k].id) p.distinctParameters = false;
        for (const Parameter& param : p.parsed) {
            p.particles << param.particle;
            if (param.id == p.nameId) p.nameIsParameter = true;
        }
        p.callableInPlace = !p.malformed && p.distinctParameters;
        p.parameterCount = static_cast<std::uint32_t>(p.parsed.size());
        const QString name = p.name;
        procedureTable.remove(name);
        procedureTable.add(name, std::make_shared<const Procedure>(std::move(p)));
    }
}

bool Engine::procedureCall(const QString& name, QObject* source) {
    ensureOperands();
    const auto* found = procedureTable.find(name);
    if (!found) return false;
    // A shared copy: the procedure may change the table (参照) while it runs.
    const std::shared_ptr<const Procedure> proc = *found;
    const bool called = callProcedure(proc, source, foldKey(verb) == foldKey(proc->name));
    if (callDepth_ == 0) retiredBodies_.clear();
    return called;
}

void Engine::setStackLimit(std::size_t bytes) {
    // Keep room for the handlers, Qt and the report itself below the limit.
    constexpr std::size_t kReserve = 768 * 1024;
    stackLimit_ = bytes > 2 * kReserve ? bytes - kReserve : bytes / 2;
}

namespace {

bool isListText(const QString& text) {
    return text.contains(u',') || text.contains(u'、') || text.contains(u'，');
}

}  // namespace

int namedArgumentOf(CompiledStatement* s, const ParticleExtraction& x) {
    if (!s) return -1;
    if (s->namedArgumentOf != &x) {
        s->namedArgumentOf = &x;
        s->namedArgument = -1;
        if (!x.objectOperand.isEmpty() && !isListText(x.objectOperand))
            s->namedArgument = static_cast<int>(x.values.indexOf(x.objectOperand));
    }
    return s->namedArgument;
}

bool Engine::callProcedure(const std::shared_ptr<const Procedure>& procedure, QObject* source,
                           bool named) {
    const Procedure& proc = *procedure;
    // A runaway recursion ends with a report instead of exhausting the stack.
    if (callDepth_ >= kMaxCallDepth || stackExhausted(kCallStackReserve)) {
        reportError(QStringLiteral("手順の呼び出しが深すぎます。\\n%1"), kStyleError, proc.name);
        stopRequested = true;
        return true;
    }
    if (source) objects_->procedureSource(source);

    // Arguments are the caller's: they are read and evaluated before the
    // procedure's own variables exist.
    QVarLengthArray<std::pair<int, Value>, 4> arguments;
    // When no argument could run anything, the を operand has the value of
    // an argument of the same text (see below).
    QStringList made;
    const ParticleExtraction* kept = nullptr;
    bool allQuiet = true;
    if (!proc.parsed.empty()) {
        if (proc.malformed)
            reportError(QStringLiteral("引数の指定が正しくありません。"), kStyleWarning);
        const QStringList& operands = *extractCallOperands(proc.particles, made);
        // The operands of a compiled statement are compiled once with it;
        // the extraction keeps them, and its list keeps its size from then on.
        const ParticleExtraction* x = lastExtraction_;
        kept = x;
        const std::size_t count = proc.parsed.size();
        if (x && x->compiled.size() != count) x->compiled.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const QString& operand = operands[static_cast<int>(k)];
            const Expr* compiled = nullptr;
            if (x) {
                if (!x->compiled[k] && !operand.isEmpty())
                    x->compiled[k] = compileExpression(*this, operand);
                compiled = x->compiled[k].get();
            }
            Value value;
            if (compiled) {
                if (!evaluateQuietly(*this, *compiled, &value)) {
                    value = evaluate(*this, *compiled);
                    allQuiet = false;
                }
            } else if (!operand.isEmpty()) {
                value = evaluateToValue(operand);
                allQuiet = false;
            }
            arguments.emplace_back(proc.parsed[k].id, std::move(value));
        }
    }
    // «5を倍»: the を operand is the variable of the procedure's name while
    // it runs.
    const QString& namedOperand = currentObjectOperand();
    const bool restoreNamed = named && !namedOperand.isEmpty();
    Value namedValue;
    if (restoreNamed) {
        // An argument of the same text that could run nothing already has
        // the value: nothing has changed since it was evaluated. A list
        // operand is read as a list, not as one expression.
        const int same = kept && allQuiet ? namedArgumentOf(current_, *kept) : -1;
        if (same >= 0 && namedOperand.constData() == kept->objectOperand.constData())
            namedValue = arguments[same].second;
        else
            namedValue = namedOperandValue(namedOperand);
    }
    if (!proc.distinctParameters) {
        // A name given twice is one variable: the last argument wins.
        qsizetype distinct = 0;
        for (qsizetype k = 0; k < arguments.size(); ++k) {
            qsizetype j = 0;
            while (j < distinct && arguments[j].first != arguments[k].first) ++j;
            if (j < distinct)
                arguments[j].second = std::move(arguments[k].second);
            else if (distinct++ != k)
                arguments[j] = std::move(arguments[k]);
        }
        arguments.resize(distinct);
    }

    // The operand slots are the caller's again afterwards. Moved out: the
    // procedure's statements fill the slots anew. Slots that stand for a
    // parsed statement (pending) hold nothing of the caller's: they are
    // filled from it before anyone reads them.
    struct Slots {
        QString verb, object, target, means, text;
    };
    // Held apart: the call costs a pointer when they need no saving.
    std::unique_ptr<Slots> savedSlots;
    if (!pending_.parsed)
        savedSlots.reset(new Slots{std::move(verb), std::move(objectOperand),
                                   std::move(targetOperand), std::move(meansOperand),
                                   std::move(statementText)});
    // Only now: evaluating the arguments may have run other calls in it.
    Frame& frame = calleeFrame();
    frame.clear();
    for (auto& [id, value] : arguments) frame.add(id, std::move(value));
    enterProcedure(proc, source, restoreNamed ? &namedValue : nullptr);
    settleDeferred();
    if (savedSlots) {
        verb = std::move(savedSlots->verb);
        objectOperand = std::move(savedSlots->object);
        targetOperand = std::move(savedSlots->target);
        meansOperand = std::move(savedSlots->means);
        statementText = std::move(savedSlots->text);
    }
    return true;
}

Value Engine::namedOperandValue(const QString& operand) {
    CompiledStatement* const s = current_;
    if (!s || s->namedOperand.constData() != operand.constData() ||
        s->namedOperand.size() != operand.size()) {
        const bool list = isListText(operand);
        if (!s) return list ? Value(evaluateList(operand, true)) : evaluateToValue(operand);
        s->namedOperand = operand;
        s->namedOperandExpr = list ? nullptr : compileExpression(*this, operand);
    }
    // Held here: evaluating may run procedures that refill the operand slots.
    const ExprPtr expr = s->namedOperandExpr;
    if (!expr) return Value(evaluateList(QString(s->namedOperand), true));
    return evaluate(*this, *expr);
}

Engine::SavedProgram Engine::saveProgram() {
    SavedProgram saved;
    saved.lines = programLines;
    saved.main = lineIndexMain;
    saved.proc = lineIndexProc;
    saved.includes = includeMap;
    saved.runState = runState;
    // The sub-program starts with no libraries of its own.
    saved.included = std::exchange(includedFiles_, {});
    saved.declared = std::exchange(declaredWords_, {});
    return saved;
}

void Engine::restoreProgram(SavedProgram saved) {
    programLines = std::move(saved.lines);
    prepareLines();
    programChanged();
    lineIndexMain = saved.main;
    lineIndexProc = saved.proc;
    includeMap = std::move(saved.includes);
    runState = saved.runState;
    includedFiles_ = std::move(saved.included);
    declaredWords_ = std::move(saved.declared);
}

}  // namespace vel
