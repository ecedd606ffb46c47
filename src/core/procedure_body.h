// A procedure's body compiled to a flat list of steps. A call then walks its
// lines without a native frame per block: the "もし" blocks become jumps, and
// assignments to variables, local declarations, leaving the procedure and
// calls of other procedures run in place. Any other line runs as the line
// walker would run it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine.h"

namespace vel {

struct CompiledLine;
struct CompiledStatement;

// How a call step in place gives the variable of the procedure's name its
// value.
enum class CallPlan : std::uint8_t {
    Unknown,     // not decided yet
    Unnamed,     // it does not: the call is not by the procedure's name
    MayDefer,    // the named argument's value, set or deferred
    NeverDefer,  // the named argument's value, set (a parameter takes it)
    General,     // no call in place: the general path gives it
};

struct BodyStep {
    enum class Kind : std::uint8_t {
        // Their order only changes speed: in this one, the step loop's
        // tests reach the kinds run most often first.
        Leave,      // «手順から抜ける»
        Call,       // a statement that calls a procedure
        Locals,     // «ここだけの変数は、…»
        Assign,     // «名前は、式» to a variable
        Condition,  // a "もし" or «他でもし» line of a block: on to `next` when it fails
        // From here on, the kinds the step loop takes before a statement's
        // scope.
        Jump,  // the end of a taken branch: on to `next`
        Line,  // any other line, run by the line walker
        End,   // after the last line: the call returns
    };
    Kind kind = Kind::Line;
    // Condition: read from a «他でもし» line (the slots stand for the line,
    // but no statement runs).
    bool clause = false;
    bool negated = false;
    // Assign: the step after it ends the call (a Leave, or the End), so a
    // call whose assignment ran nothing returns from here.
    bool returnsAfter = false;
    int line = 0;
    int next = -1;
    // The step of the innermost "もし" block the step stands in; -1 at the
    // top of the body.
    int block = -1;
    CompiledStatement* statement = nullptr;
    std::vector<int> ids;  // Locals
    // Call: the statement's particle extraction for the procedure's
    // parameters, found once a call has made it. The steps are compiled
    // again whenever what the call resolved to may have changed.
    mutable const ParticleExtraction* extraction = nullptr;
    // The argument whose operand is the を operand's text, in that extraction.
    mutable int namedArgument = -1;
    // Call: whether the arguments read the variable of the name of the
    // procedure whose body this is; decided with the plan.
    mutable bool argumentsReadName = true;
    // Call: how a call in place gives the variable of the procedure's name
    // its value, decided at the first (see Engine::prepareCallStep).
    mutable CallPlan plan = CallPlan::Unknown;
};

struct ProcedureBody {
    std::vector<BodyStep> steps;
    // By line from the procedure's first: the step a line at the top of the
    // body starts (the step after it for lines without one); -1 for lines
    // inside a compiled block.
    std::vector<int> stepOfLine;
    int firstLine = 0;
    // The resolution it was compiled against (Engine::resolutionStamp).
    int stamp = -1;
    // The variable of the procedure's name. A call of the procedure may
    // defer setting it (see Engine::deferredFrom_) when no step the body
    // runs in place (an assignment, a comparison, a local declaration) can
    // read or write it, and none assigns to a parameter.
    int nameId = -1;
    bool defersName = false;
    // The lines the steps point into, kept while the body lives.
    std::vector<std::shared_ptr<CompiledLine>> lines;
};

// The core statements a body runs without their handler: leaving a block and
// declaring local variables.
bool isLeaveHandler(StatementHandler handler);
FlowKind leaveKindOf(const ParsedStatement& p);
bool isLocalsHandler(StatementHandler handler);
std::vector<int> localVariableIds(Engine& e, const QString& names);

// The argument of a call whose operand is the を operand's text, which is no
// list; -1 when there is none. Found once per extraction of the statement.
int namedArgumentOf(CompiledStatement* s, const ParticleExtraction& x);

// Inline in both call paths (the general one and the compiled steps'): a
// script call then costs one native frame less.
[[gnu::always_inline]] inline void Engine::enterProcedure(const Procedure& proc, QObject* source,
                                                          Value* namedValue, int deferredArgument,
                                                          bool inPlace) {
    // The variable of the procedure's name holds the を operand's value while
    // it runs: a parameter of that name takes it for the call; otherwise the
    // global does, moved aside and given back afterwards, whatever locals of
    // that name the caller has or the procedure declares. A call in place
    // may defer setting the global (see deferredFrom_).
    const int namedId = proc.nameId;
    const int depth = frameDepth_;
    // The frames never move (growFrames), so the call keeps its own.
    Frame& callee = frames_[static_cast<std::size_t>(depth)];
    Frame* const callerTop = frameTop_;
    // The global's value and version while it is aside; version 0: it did
    // not exist, and does not afterwards.
    Value remembered;
    std::uint64_t rememberedVersion = 0;
    bool namedGlobal = false;
    if (deferredArgument >= 0) {
        callee.deferredArgument = deferredArgument;
        if (deferredFrom_ < 0) {
            deferredFrom_ = depth;
            deferredName_ = namedId;
        }
    } else if (namedValue) {
        Value* parameter = nullptr;
        if (proc.nameIsParameter)
            for (auto& [id, value] : callee.locals)
                if (id == namedId) parameter = &value;
        if (parameter) {
            *parameter = std::move(*namedValue);
        } else {
            namedGlobal = true;
            putAside(namedId, std::move(*namedValue), remembered, rememberedVersion);
        }
    }
    // The run state is the caller's again afterwards.
    const PendingOperands savedPending = pending_;
    QObject* savedEvent = eventObject;
    QObject* savedCurrent = currentObject;
    const int savedCell = inPlace ? 0 : lineIndexProc;

    ++frameDepth_;
    frameTop_ = &callee;
    ++callDepth_;
    eventObject = source;

    // The compiled body when it is current, without the call that checks it.
    if (const ProcedureBody* body = proc.body.get(); body && body->stamp == resolutionStamp())
        runBody(*body, true);
    else
        walkProcedure(proc);

    if (!inPlace && !stopRequested) lineIndexProc = savedCell;
    if (namedGlobal) {
        giveBack(namedId, std::move(remembered), rememberedVersion);
    } else if (deferredArgument >= 0) {
        if (callee.namedShown) {
            giveBack(namedId, std::move(callee.named), callee.namedVersion);
        } else if (deferredFrom_ == depth) {
            // Never set, so nothing to give back.
            deferredFrom_ = -1;
        }
    }
    --callDepth_;
    --frameDepth_;
    callee.clear();
    frameTop_ = callerTop;
    eventObject = savedEvent;
    currentObject = savedCurrent;
    pending_ = savedPending;
}

}  // namespace vel
