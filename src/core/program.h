// The shape of a program, worked out once when its lines are prepared: what
// each line is, where every block ends (with nesting), where the labels are.
// Walking a block then never searches for its end again.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "core/conditions.h"
#include "core/engine.h"

namespace vel {

enum class LineKind : std::uint8_t {
    Empty,
    Label,         // «名前：»
    Heading,       // «手順は　名前»
    ProcedureEnd,  // «終わり»
    Statement,
    IfOpener,      // «もし　… なら» with its block below
    IfElse,        // «他なら», «でないなら»
    IfElseIf,      // «他でもし　… なら»
    IfEnd,         // «もし終わり»
    LoopOpener,    // a block «繰り返す»
    LoopEnd,       // «繰り返し終わり»
    BranchOpener,  // «… で分岐»
    BranchEnd,     // «分岐終わり»
};

struct LineShape {
    LineKind kind = LineKind::Empty;
    // IfOpener: its «もし終わり»; LoopOpener: its end line (a procedure's
    // «終わり» when the loop runs into it); BranchOpener: its «分岐終わり» (or
    // the procedure's «終わり»). -1 when the block has no end.
    int end = -1;
    // IfOpener: the clause lines («他なら», «他でもし») of this block, in order,
    // as indices into ProgramShape::clauses.
    int clauseBegin = 0, clauseCount = 0;
};

struct ProgramShape {
    std::vector<LineShape> lines;
    std::vector<int> clauses;
    // The first line (after line 0) that is exactly each label, by label text.
    QHash<QString, int> labels;
};

std::shared_ptr<ProgramShape> shapeOf(const QStringList& lines);
bool isProcedureHeading(const QString& line);
// Where the current line stands, as a report names it: its line number, with
// the file's name before it when it came from an included file.
QString placeOfLine(const Engine& e);
// The include-map entry that makes the lines from `start` on report as the
// place given (lines the program added for a statement of that place).
QString addedLinesEntry(int start, const QString& place);

// A "もし" line: its form, its conditions, and its statements for each outcome.
struct CompiledIf {
    IfForm form;
    std::vector<ConditionPtr> groups;  // empty: the condition as a whole
    ConditionPtr whole;
    std::vector<std::shared_ptr<CompiledStatement>> whenTrue, whenFalse;
};

// One statement of a line, compiled: its parsed form, and what running it needs
// that can be decided once.
struct CompiledStatement {
    QString text;
    ParsedStatement parsed;

    // Assignments
    ExprPtr value;
    int targetId = -1;           // a plain variable name
    bool mayBeProperty = false;  // «…の…は», or while "ついて" names an object
    const xxCmdData* systemItem = nullptr;

    // Statements: how the verb resolved, valid for the generations it was made in.
    enum class Target : std::uint8_t { None, Handler, WholeProcedure, VerbProcedure };
    Target target = Target::None;
    StatementHandler handler = nullptr;
    int resolvedVocabulary = -1, resolvedAliases = -1, resolvedProcedures = -1;
    QString beforeWo;  // "それ" when the verb names a procedure
    std::shared_ptr<const Procedure> procedure;
    bool namedByVerb = false;  // the verb is the procedure's name (WholeProcedure)
    // The を operand a procedure call gave the procedure's variable, compiled
    // (null for a list); kept while the operand is this very text.
    QString namedOperand;
    ExprPtr namedOperandExpr;
    // The argument whose operand is the を operand's text (-1: none), for the
    // particle extraction it was found in.
    const ParticleExtraction* namedArgumentOf = nullptr;
    int namedArgument = -1;
    // The first particle extraction of a run, with the operands it left.
    std::vector<ParticleExtraction> extractions;
    // What the statement's handler keeps (see Engine::statementData).
    std::shared_ptr<void> handlerData;
    const void* handlerDataTag = nullptr;

    // "もし" lines
    std::unique_ptr<CompiledIf> ifLine;
};

using StatementList = std::vector<std::shared_ptr<CompiledStatement>>;

struct CompiledLine {
    QString text;
    StatementList statements;
};

// Inline: every statement runs in one.
inline Engine::StatementScope::StatementScope(Engine& e, CompiledStatement& s)
    : e_(e),
      pending_(std::exchange(e.pending_, {&s.parsed, nullptr})),
      current_(std::exchange(e.current_, &s)),
      extractions_(std::exchange(e.extractions_, 0)) {}

inline Engine::StatementScope::~StatementScope() {
    e_.current_ = current_;
    e_.extractions_ = extractions_;
    if (e_.afterStatement_) e_.afterStatement_(e_);
    // The slots of an enclosing statement that never filled them stand for it
    // again; this statement's parsed form may not outlive its run.
    e_.pending_ = pending_;
}

// The extraction of `words` a run of the statement made before; nullptr when
// there is none. Inline: every procedure call with parameters asks.
inline const ParticleExtraction* Engine::replayedExtraction(CompiledStatement* s,
                                                            const QStringList& words) {
    lastExtraction_ = nullptr;
    if (s)
        for (const ParticleExtraction& x : s->extractions)
            if (x.words == words) return lastExtraction_ = &x;
    return nullptr;
}

// Cuts comments and "。" and parses each statement of a line.
StatementList compileStatements(Engine& e, const QString& line);
std::shared_ptr<CompiledStatement> compileStatement(Engine& e, const QString& text);
// The condition and statements of a "もし" line (the text after "もし").
std::unique_ptr<CompiledIf> compileIf(Engine& e, const QString& operand);

}  // namespace vel
