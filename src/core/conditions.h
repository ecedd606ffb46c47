// The condition statement "もし" and the condition evaluator shared with the
// function "判別".
#pragma once

#include <QString>

#include "core/vocabulary.h"

namespace vel {

class Engine;

// Runs a "もし" statement whose condition text is in the object operand.
void runIfStatement(Engine& e);
// Evaluates one condition; mode 0 finds the operator in the text, modes 2 to 5
// come from a comparison word ("より上", "より下", "以上", "以下").
bool evaluateCondition(Engine& e, int mode, const QString& condition);
void registerConditionHandlers(HandlerTables& t);

}  // namespace vel
