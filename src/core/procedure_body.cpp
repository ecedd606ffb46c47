// Compiling a procedure's body to steps, and running them. The steps do what
// the line walker, the "もし" block walk and the statement dispatch would do
// for the same lines, in the same order, with the same operand slots; they
// only skip the native frames and the look-ups those repeat on every run.
// When what the steps were resolved against changes while they run (a
// procedure added by «参照», a word declared), the rest of the call goes on in
// the line walker from the same place.
#include "core/procedure_body.h"

#include <new>
#include <utility>

#include "core/program.h"

namespace vel {

namespace {

using Kind = BodyStep::Kind;

// "それ" after a call by the procedure's whole name.
const QString kNothing;

}  // namespace

std::shared_ptr<ProcedureBody> Engine::compileBody(const Procedure& proc) {
    auto body = std::make_shared<ProcedureBody>();
    body->firstLine = proc.firstLine;
    body->stamp = resolutionStamp();
    const ProgramShape& shape = *shape_;
    const int n = programLines.size();
    int last = proc.firstLine;
    while (last < n && shape.lines[last].kind != LineKind::ProcedureEnd) ++last;
    body->stepOfLine.assign(static_cast<std::size_t>(last - proc.firstLine + 1), -1);
    std::vector<BodyStep>& steps = body->steps;

    // The one statement of a line; nullptr for a line of several.
    auto statementOf = [&](int i) -> CompiledStatement* {
        CompiledLine* line = compiledLine(i);
        body->lines.push_back(compiled_[i]);
        return line->statements.size() == 1 ? line->statements.front().get() : nullptr;
    };
    // A step for a statement line that runs in place; Line when it cannot.
    auto classify = [&](int i, BodyStep& step) {
        step.kind = Kind::Line;
        step.line = i;
        CompiledStatement* s = statementOf(i);
        if (!s) return;
        step.statement = s;
        switch (s->parsed.kind) {
            case ParsedStatement::Assignment: {
                if (systemItemOf(*s)) {
                    if (isLocalsHandler(s->systemItem->statement)) {
                        step.kind = Kind::Locals;
                        step.ids = localVariableIds(*this, s->parsed.objectOperand);
                    }
                    return;
                }
                if (!s->mayBeProperty && s->targetId >= 0) step.kind = Kind::Assign;
                return;
            }
            case ParsedStatement::If:
                return;
            case ParsedStatement::Statement:
                break;
        }
        using Target = CompiledStatement::Target;
        if (!resolutionHolds(*s)) {
            const Resolution r = resolveStatement(*s);
            // Only what runs in place keeps its resolution: any other
            // statement resolves on its first run, as it always has.
            const bool inPlace = (s->target == Target::Handler && isLeaveHandler(s->handler)) ||
                                 s->target == Target::WholeProcedure ||
                                 s->target == Target::VerbProcedure;
            if (!inPlace && !r.listed) s->target = Target::None;
        }
        switch (s->target) {
            case Target::Handler:
                if (isLeaveHandler(s->handler) &&
                    leaveKindOf(s->parsed) == FlowKind::LeaveProcedure)
                    step.kind = Kind::Leave;
                break;
            case Target::WholeProcedure:
            case Target::VerbProcedure:
                step.kind = Kind::Call;
                break;
            case Target::None:
                break;
        }
    };

    // A "もし" block as steps; false (with nothing added) when a line of it
    // has to run in the line walker, which then walks the whole block.
    auto compileBlock = [&](auto& self, int opener, int block) -> bool {
        const LineShape& lineShape = shape.lines[opener];
        if (lineShape.end < 0 || lineShape.end > last) return false;
        CompiledStatement* s = statementOf(opener);
        if (!s || s->parsed.kind != ParsedStatement::If || !s->ifLine) return false;
        auto usable = [](const CompiledIf& f) {
            return !f.form.error && f.form.whenTrue.isEmpty() && f.form.whenFalse.isEmpty();
        };
        if (!usable(*s->ifLine)) return false;
        const std::size_t start = steps.size();
        const int self_ = static_cast<int>(start);
        std::vector<int> jumps;  // the ends of taken branches
        auto addCondition = [&](int line, CompiledStatement* st, bool clause) {
            BodyStep c;
            c.kind = Kind::Condition;
            c.line = line;
            c.statement = st;
            c.clause = clause;
            c.negated = st->ifLine->form.negated;
            c.block = clause ? self_ : block;
            steps.push_back(std::move(c));
        };
        addCondition(opener, s, false);
        int pendingCondition = self_;  // the condition whose failure goes to the next clause
        const int* clauses = shape.clauses.data() + lineShape.clauseBegin;
        int clauseAt = 0;
        for (int i = opener + 1; i < lineShape.end; ++i) {
            if (clauseAt < lineShape.clauseCount && clauses[clauseAt] == i) {
                ++clauseAt;
                // The taken branch ends here.
                BodyStep jump;
                jump.kind = Kind::Jump;
                jump.line = i;
                jump.block = self_;
                jumps.push_back(static_cast<int>(steps.size()));
                steps.push_back(std::move(jump));
                if (shape.lines[i].kind == LineKind::IfElse) {
                    if (pendingCondition >= 0)
                        steps[static_cast<std::size_t>(pendingCondition)].next =
                            static_cast<int>(steps.size());
                    pendingCondition = -1;
                    continue;
                }
                CompiledStatement* c = statementOf(i);
                if (!c || !c->ifLine || !usable(*c->ifLine)) {
                    steps.resize(start);
                    return false;
                }
                if (pendingCondition >= 0)
                    steps[static_cast<std::size_t>(pendingCondition)].next =
                        static_cast<int>(steps.size());
                pendingCondition = static_cast<int>(steps.size());
                addCondition(i, c, true);
                continue;
            }
            const LineKind kind = shape.lines[i].kind;
            if (kind == LineKind::Empty || kind == LineKind::Label) continue;
            if (kind == LineKind::IfOpener) {
                if (!self(self, i, self_)) {
                    steps.resize(start);
                    return false;
                }
                i = shape.lines[i].end;
                continue;
            }
            if (kind != LineKind::Statement) {
                steps.resize(start);
                return false;
            }
            BodyStep step;
            classify(i, step);
            if (step.kind == Kind::Line) {
                steps.resize(start);
                return false;
            }
            step.block = self_;
            steps.push_back(std::move(step));
        }
        const int after = static_cast<int>(steps.size());
        if (pendingCondition >= 0) steps[static_cast<std::size_t>(pendingCondition)].next = after;
        for (const int j : jumps) steps[static_cast<std::size_t>(j)].next = after;
        return true;
    };

    for (int i = proc.firstLine; i < last; ++i) {
        body->stepOfLine[static_cast<std::size_t>(i - proc.firstLine)] =
            static_cast<int>(steps.size());
        const LineKind kind = shape.lines[i].kind;
        if (kind == LineKind::Empty || kind == LineKind::Label) continue;
        if (kind == LineKind::IfOpener && compileBlock(compileBlock, i, -1)) {
            // The lines of the block are reached only through its steps.
            i = shape.lines[i].end;
            continue;
        }
        BodyStep step;
        if (kind == LineKind::Statement)
            classify(i, step);
        else
            step.line = i;
        steps.push_back(std::move(step));
    }
    body->stepOfLine.back() = static_cast<int>(steps.size());
    body->nameId = proc.nameId;
    body->defersName = true;
    const int name = proc.nameId;
    auto isParameter = [&proc](int id) {
        for (const Parameter& p : proc.parsed)
            if (p.id == id) return true;
        return false;
    };
    auto reads = [name](const ExprPtr& x) { return x && mentionsVariable(*x, name); };
    for (const BodyStep& step : steps) {
        const CompiledStatement* s = step.statement;
        bool touches = false;
        switch (step.kind) {
            case Kind::Assign:
                touches = s->targetId == name || isParameter(s->targetId) || reads(s->value);
                break;
            case Kind::Locals:
                for (const int id : step.ids) touches = touches || id == name;
                break;
            case Kind::Condition:
                if (const ConditionForm* f = s->ifLine->whole.get())
                    touches = reads(f->leftExpr) || reads(f->rightExpr) || reads(f->lowerExpr) ||
                              reads(f->upperExpr);
                break;
            default:
                break;
        }
        if (touches) body->defersName = false;
    }
    BodyStep end;
    end.kind = Kind::End;
    end.line = last;
    steps.push_back(std::move(end));
    for (std::size_t k = 0; k + 1 < steps.size(); ++k)
        steps[k].returnsAfter =
            steps[k].kind == Kind::Assign &&
            (steps[k + 1].kind == Kind::Leave || steps[k + 1].kind == Kind::End);
    return body;
}

// Whether a call statement gives the procedure's variable its を operand:
// any call by its verb, and a call by its whole name that names it.
static bool callsByName(const CompiledStatement& s) {
    return s.target != CompiledStatement::Target::WholeProcedure || s.namedByVerb;
}

[[gnu::noinline]] CallPlan Engine::prepareCallStep(const BodyStep& step, CompiledStatement& s,
                                                   const ProcedureBody& caller) {
    using Plan = CallPlan;
    const Procedure& proc = *s.procedure;
    const std::size_t count = proc.parameterCount;
    // The extraction an earlier call through the general path made, and the
    // compiled arguments it keeps: the same text gives the same operands.
    // Without one, the general path runs the call and makes it.
    const ParticleExtraction* x = nullptr;
    if (count) {
        x = replayedExtraction(&s, proc.particles);
        if (!x) return Plan::Unknown;
        if (x->compiled.size() != count) x->compiled.resize(count);
        bool reads = false;
        for (std::size_t k = 0; k < count; ++k) {
            ExprPtr& compiled = x->compiled[k];
            const QString& operand = x->values[static_cast<qsizetype>(k)];
            if (!compiled && !operand.isEmpty()) compiled = compileExpression(*this, operand);
            reads = reads || (compiled && mentionsVariable(*compiled, caller.nameId));
        }
        step.argumentsReadName = reads;
        step.extraction = x;
        step.namedArgument = namedArgumentOf(&s, *x);
    } else {
        step.argumentsReadName = false;
    }
    // The を operand as the slots stand for the call.
    const QString& namedOperand = x ? x->objectOperand : s.parsed.objectOperand;
    Plan plan = Plan::Unnamed;
    if (callsByName(s) && !namedOperand.isEmpty()) {
        if (!x || step.namedArgument < 0)
            plan = Plan::General;
        else
            plan = proc.nameIsParameter ? Plan::NeverDefer : Plan::MayDefer;
    }
    step.plan = plan;
    return plan;
}

// Inline in the step loop: a script call then costs one native frame.
[[gnu::always_inline]] inline bool Engine::callInPlace(const BodyStep& step, CompiledStatement& s,
                                                       const ProcedureBody& caller) {
    using Plan = CallPlan;
    const Procedure& proc = *s.procedure;
    if (!proc.callableInPlace || callDepth_ >= kMaxCallDepth) return false;
    Plan plan = step.plan;
    if (plan == Plan::Unknown) plan = prepareCallStep(step, s, caller);
    if (plan == Plan::Unknown || plan == Plan::General) return false;
    // The arguments are read in the caller's body: the calls deferred
    // there must have set the variable first when they read it.
    if (step.argumentsReadName) settleDeferred();
    // The arguments are made where the procedure reads them; anything that
    // could run something is the general path's.
    // Empty: a frame above the running one is cleared whenever a call
    // leaves it or fails to start in it.
    Frame& frame = calleeFrame();
    const std::size_t count = proc.parameterCount;
    for (std::size_t k = 0; k < count; ++k) {
        // Every argument was compiled with the extraction (for this
        // procedure's particles, of which the extraction has as many).
        const ExprPtr& compiled = step.extraction->compiled[k];
        Value& value = frame.add(proc.parsed[k].id);
        if (compiled && !evaluateInPlace(*compiled, &value)) {
            frame.clear();
            return false;
        }
    }
    if (plan == Plan::Unnamed) {
        settleDeferred();
        enterProcedure(proc, nullptr, nullptr, -1, true);
        return true;
    }
    // Deferred only where no one can read it: the callee's body (current,
    // and run in place) never reads it, no hook runs after its statements,
    // and the calls deferred already are of the same procedure.
    const ProcedureBody* body = proc.body.get();
    if (plan == Plan::MayDefer && body && body->stamp == resolutionStamp() && body->defersName &&
        !afterStatement_ && (deferredFrom_ < 0 || deferredName_ == proc.nameId)) {
        enterProcedure(proc, nullptr, nullptr, step.namedArgument, true);
        return true;
    }
    settleDeferred();
    Value namedValue = frame.locals[static_cast<std::size_t>(step.namedArgument)].second;
    enterProcedure(proc, nullptr, &namedValue, -1, true);
    return true;
}

// The steps' slower paths, out of line: the step loop then keeps its
// registers for the paths every call takes.

[[gnu::noinline]] bool Engine::afterStepHook(CompiledStatement& s, const ParticleExtraction* x) {
    settleDeferred();
    const PendingOperands before = std::exchange(pending_, {&s.parsed, x});
    afterStatement_(*this);
    pending_ = before;
    return true;
}

[[gnu::noinline]] int Engine::runLineStep(const ProcedureBody& body, const BodyStep& step,
                                          Flow* ended) {
    settleDeferred();
    const Flow f = runProgramLine(step.line);
    const int here = static_cast<int>(&step - body.steps.data());
    switch (f.kind) {
        case FlowKind::Next:
            return here + 1;
        case FlowKind::LeaveProcedure:
            *ended = {};
            return -1;
        case FlowKind::Stop:
            *ended = f;
            return -1;
        default:
            break;
    }
    const int to = (f.line >= 0 ? f.line : step.line) + 1;
    const int offset = to - body.firstLine;
    const int next = offset >= 0 && offset < static_cast<int>(body.stepOfLine.size())
                         ? body.stepOfLine[static_cast<std::size_t>(offset)]
                         : -1;
    if (next < 0 || resolutionStamp() != body.stamp) {
        *ended = walkProcedureFrom(to);
        return -1;
    }
    return next;
}

[[gnu::noinline]] void Engine::assignStepSlowly(CompiledStatement& s) {
    settleDeferred();
    if (objects_->hasDefaultObject()) {
        // A property of the object "ついて" names may take it.
        runStatement(s);
        return;
    }
    StatementScope scope(*this, s);
    if (!appendInPlace(s.targetId, *s.value)) assignVariable(s.targetId, evaluate(*this, *s.value));
}

[[gnu::noinline]] void Engine::callStepSlowly(CompiledStatement& s) {
    settleDeferred();
    StatementScope scope(*this, s);
    callProcedure(s.procedure, nullptr, callsByName(s));
}

[[gnu::noinline]] bool Engine::conditionStepSlowly(const BodyStep& step, CompiledStatement& s) {
    settleDeferred();
    if (step.clause) {
        // A «他でもし» line: its condition is read with the slots standing
        // for it; no statement runs.
        const PendingOperands before = std::exchange(pending_, {&s.parsed, nullptr});
        const bool held = ifConditionHolds(*s.ifLine);
        pending_ = before;
        return held;
    }
    StatementScope scope(*this, s);
    return ifConditionHolds(*s.ifLine);
}

[[gnu::noinline]] void Engine::reportStepOutOfMemory(CompiledStatement& s) {
    settleDeferred();
    reportError(QStringLiteral("メモリが足りません。\\n%1"), kStyleError, s.text.left(80));
}

Flow Engine::runBody(const ProcedureBody& body, bool current) {
    // The last step is the end of the body.
    const BodyStep* const steps = body.steps.data();
    // What a statement's scope does after a statement that read no slot: the
    // check that follows every statement, with the slots standing for it (and
    // for the particle extraction it made). True when there is one, which may
    // have run anything.
    auto afterStep = [this](CompiledStatement& s, const ParticleExtraction* x = nullptr) {
        return afterStatement_ && afterStepHook(s, x);
    };
    // False while nothing has run since a stop and a change of what the
    // steps were resolved against were last looked for: a step that only
    // computes and assigns can do neither.
    bool ran = !current || stopRequested;
    // Whether a call may run in place, by the stack left: every call of one
    // run of the steps starts from the same native frame, so it is measured
    // at the first (0: not yet).
    int room = 0;
    for (int k = 0;;) {
        if (ran) {
            if (stopRequested) return {FlowKind::Stop};
            if (resolutionStamp() != body.stamp) return leaveBody(body, k);
            ran = false;
        }
        const BodyStep& step = steps[k];
        lineIndexProc = step.line;
        if (step.kind >= Kind::Jump) {
            if (step.kind == Kind::Jump) {
                k = step.next;
                continue;
            }
            if (step.kind == Kind::End) return {};
            // A line the line walker runs: its flow decides where the walk goes on.
            ran = true;
            Flow ended;
            k = runLineStep(body, step, &ended);
            if (k < 0) return ended;
            continue;
        }
        CompiledStatement& s = *step.statement;
        try {
            switch (step.kind) {
                case Kind::Assign:
                    // A value that runs nothing to be read needs no slots.
                    if (!objects_->hasDefaultObject() && assignInPlace(s.targetId, *s.value)) {
                        ran = afterStep(s);
                        // Nothing ran, so nothing is left for the step that
                        // ends the call to do: no check follows it.
                        if (step.returnsAfter && !ran) return {};
                    } else {
                        ran = true;
                        assignStepSlowly(s);
                    }
                    ++k;
                    continue;
                case Kind::Locals:
                    for (const int id : step.ids) declareLocal(id);
                    ran = afterStep(s);
                    ++k;
                    continue;
                case Kind::Leave:
                    afterStep(s);
                    return {};
                case Kind::Call: {
                    // Near the end of the stack a call takes the general
                    // path, which goes deeper in its own way; at the end
                    // the run stops.
                    ran = true;
                    if (room == 0) room = stackExhausted(kCallStackReserve) ? -1 : 1;
                    const bool roomy = room > 0;
                    if (!roomy && stackExhausted()) {
                        settleDeferred();
                        reportTooDeep(s.text.left(80));
                        return {FlowKind::Stop};
                    }
                    // "それ": copied when something reads it.
                    pendingResult_ = s.target == CompiledStatement::Target::WholeProcedure
                                         ? &kNothing
                                         : &s.beforeWo;
                    // A call in place reads no operand slot, and each
                    // statement of the procedure sets its own: it needs
                    // no statement scope, only the check after it.
                    if (roomy && callInPlace(step, s, body)) {
                        // The call left the line to this loop.
                        if (afterStatement_) {
                            if (!stopRequested) lineIndexProc = step.line;
                            afterStepHook(s, step.extraction);
                        }
                    } else {
                        callStepSlowly(s);
                    }
                    ++k;
                    continue;
                }
                case Kind::Condition: {
                    const CompiledIf& f = *s.ifLine;
                    bool held;
                    if (f.groups.empty() && (comparedInPlace(*f.whole, &held) ||
                                             conditionInPlace(*this, *f.whole, &held))) {
                        // Compared where the values stand: nothing ran.
                        if (!step.clause) ran = afterStep(s);
                    } else {
                        ran = true;
                        held = conditionStepSlowly(step, s);
                    }
                    if (stopRequested) return {FlowKind::Stop};
                    k = held != step.negated ? k + 1 : step.next;
                    continue;
                }
                case Kind::Jump:
                case Kind::Line:
                case Kind::End:
                    // Taken before the statement's scope.
                    ++k;
                    continue;
            }
        } catch (const std::bad_alloc&) {
            // As a statement would: reported and skipped, and the run goes on.
            ran = true;
            reportStepOutOfMemory(s);
            ++k;
            continue;
        }
    }
    return {};
}

Flow Engine::leaveBody(const ProcedureBody& body, int k) {
    // Where step k stands, the line walker takes over: inside the "もし"
    // blocks around it, innermost first, and then at the top of the body.
    settleDeferred();
    const BodyStep& step = body.steps[static_cast<std::size_t>(k)];
    if (step.block < 0) return walkProcedureFrom(step.line);
    const BodyStep* opener = &body.steps[static_cast<std::size_t>(step.block)];
    // A «他でもし» condition is reached from a branch not taken; anything else
    // stands in the taken one.
    const bool active = !(step.kind == Kind::Condition && step.clause);
    Flow f = continueIfBlock(opener->line, step.line, active, nullptr);
    while (opener->block >= 0) {
        const BodyStep* outer = &body.steps[static_cast<std::size_t>(opener->block)];
        f = continueIfBlock(outer->line, opener->line, true, &f);
        opener = outer;
    }
    switch (f.kind) {
        case FlowKind::LeaveProcedure:
            return {};
        case FlowKind::Stop:
            return f;
        case FlowKind::Next:
            return walkProcedureFrom(opener->line + 1);
        default:
            return walkProcedureFrom((f.line >= 0 ? f.line : opener->line) + 1);
    }
}

void Engine::showDeferredNames() {
    // Outermost first, so that each call puts aside what the one outside it set.
    for (int depth = deferredFrom_; depth < frameDepth_; ++depth) {
        Frame& frame = frames_[static_cast<std::size_t>(depth)];
        if (frame.deferredArgument < 0 || frame.namedShown) continue;
        putAside(deferredName_,
                 Value(frame.locals[static_cast<std::size_t>(frame.deferredArgument)].second),
                 frame.named, frame.namedVersion);
        frame.namedShown = true;
    }
    deferredFrom_ = -1;
}

}  // namespace vel
