// The condition statement "もし" and the condition evaluator shared with the
// function "判別".
#pragma once

#include <QString>

#include "core/vocabulary.h"

namespace vel {

class Engine;

// How a condition splits: its sides and test, before evaluation.
struct ConditionForm {
    bool valid = false;
    int mode = 0;
    bool typeTest = false;
    QString left, right;   // unevaluated; for a type test `right` is the word
    QString lower, upper;  // ranges and alternatives, unevaluated
};

// How a "もし" line splits: the condition, its comparison word and the
// statements for true and false (both empty for the block form).
struct IfForm {
    int error = 0;  // 2 or 7 when the line is malformed
    QString condition;
    int mode = 0;
    bool anyOf = false;
    bool negated = false;  // the line holds "でないなら"
    QString whenTrue, whenFalse;
};

// Runs a "もし" statement whose condition text is in the object operand.
void runIfStatement(Engine& e);
// Evaluates one condition; mode 0 finds the operator in the text, modes 2 to 5
// come from a comparison word ("より上", "より下", "以上", "以下").
bool evaluateCondition(Engine& e, int mode, const QString& condition);
void registerConditionHandlers(HandlerTables& t);

}  // namespace vel
