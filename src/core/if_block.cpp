// The block form of "もし": the walk over its lines with the clause lines
// «他なら», «でないなら» and «他でもし», found once when the program was shaped.
#include <algorithm>
#include <optional>
#include <utility>

#include "core/engine.h"
#include "core/program.h"

namespace vel {

namespace {
const QString kMissingEnd =
    QStringLiteral("「もし終わり」がありません。または正しく「もし」が処理できませんでした。");
}  // namespace

bool Engine::ifConditionHolds(const CompiledIf& f) {
    if (f.groups.empty()) return evaluateConditionForm(*this, *f.whole);
    bool any = false, all = true;
    for (const ConditionPtr& g : f.groups) {
        const bool held = evaluateConditionForm(*this, *g);
        any = any || held;
        all = all && held;
        if (!f.form.anyOf && !held) break;
    }
    return f.form.anyOf ? any : all;
}

Flow Engine::runIfBlock(bool result) {
    const int opener = currentLine();
    const int n = programLines.size();
    if (opener < 0 || opener >= n || shape_->lines[opener].kind != LineKind::IfOpener) {
        reportError(kMissingEnd, kStyleInfo);
        return {};
    }
    return continueIfBlock(opener, opener + 1, result, nullptr);
}

Flow Engine::continueIfBlock(int opener, int from, bool active, const Flow* ran) {
    const int n = programLines.size();
    // The shape as it was when the block began; lines added while it runs
    // («参照») stand after it.
    const std::shared_ptr<ProgramShape> shape = shape_;
    const LineShape block = shape->lines[opener];
    const int* clauses = shape->clauses.data() + block.clauseBegin;
    const int* clausesEnd = clauses + block.clauseCount;
    const int stop = block.end >= 0 ? block.end : n;
    Flow carried;
    // What the walk does after line i of the active branch ran with flow f:
    // goes on at i (true) or leaves the loop (false, with `out` set when the
    // block ends with that flow at once).
    std::optional<Flow> out;
    auto afterLine = [&](const Flow& f, int& i) -> bool {
        if (f.kind == FlowKind::LeaveIf) return false;
        if (const int next = nextInBlock(f, i, opener, stop); next >= 0) {
            i = next;
            return true;
        }
        if (f.kind == FlowKind::LeaveLoop) {
            // The rest of the block still runs; the loop ends after it.
            carried = f;
            ++i;
            return true;
        }
        out = f;
        return false;
    };
    int i = from;
    bool walking = ran ? afterLine(*ran, i) : true;
    if (out) return *out;
    // The clause lines are in line order: the first at or after i is either
    // this line or where a skipped branch ends. The walk mostly goes forward,
    // so the search goes on from the last one found.
    const int* clause = clauses;
    while (walking && i < stop) {
        if (stopRequested) return {FlowKind::Stop};
        if (clause != clauses && clause[-1] >= i) clause = std::lower_bound(clauses, clausesEnd, i);
        while (clause != clausesEnd && *clause < i) ++clause;
        if (clause != clausesEnd && *clause == i) {
            if (active) break;
            if (shape_->lines[i].kind == LineKind::IfElse) {
                active = true;
                ++i;
                continue;
            }
            // «他でもし»: its own condition decides the lines after it.
            setCurrentLine(i);
            CompiledStatement& s = *compiledLine(i)->statements.front();
            const CompiledIf& form = *s.ifLine;
            // The slots stand for this line while its condition is read.
            const PendingOperands before = std::exchange(pending_, {&s.parsed, nullptr});
            if (form.form.error) {
                reportError(form.form.error, kStyleWarning);
                pending_ = before;
                break;
            }
            bool held = ifConditionHolds(form);
            pending_ = before;
            if (stopRequested) return {FlowKind::Stop};
            if (!form.form.whenTrue.isEmpty() || !form.form.whenFalse.isEmpty()) {
                const Flow f = runStatements(held ? form.whenTrue : form.whenFalse);
                if (f.kind == FlowKind::LeaveLoop) carried = f;
                if (f.kind == FlowKind::LeaveProcedure || f.kind == FlowKind::Stop) return f;
                break;
            }
            if (form.form.negated) held = !held;
            active = held;
            ++i;
            continue;
        }
        if (!active) {
            i = clause != clausesEnd ? *clause : stop;
            continue;
        }
        const LineKind kind = shape_->lines[i].kind;
        if (kind == LineKind::Empty || kind == LineKind::Label) {
            ++i;
            continue;
        }
        setCurrentLine(i);
        const Flow f = runProgramLine(i);
        walking = afterLine(f, i);
        if (out) return *out;
    }
    if (block.end < 0) {
        reportError(kMissingEnd, kStyleInfo);
        return {FlowKind::Resume, n - 1};
    }
    if (carried.kind != FlowKind::Next) return {carried.kind, block.end};
    return {FlowKind::Resume, block.end};
}

}  // namespace vel
