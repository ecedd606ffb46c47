// The condition statement "もし" and the condition evaluator shared with the
// function "判別".
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/expression.h"
#include "core/vocabulary.h"

namespace vel {

class Engine;

// Condition modes: the comparison a condition makes.
enum ConditionMode : int {
    // Asked for: the comparison the condition text writes (its operator, or
    // equality after a subject marker).
    kAsWritten = 0,
    kEqual = 0,
    kNotEqual = 1,
    kGreater = 2,
    kLess = 3,
    kAtLeast = 4,
    kAtMost = 5,
    kRange = 6,         // «… から …»
    kAlternatives = 7,  // «… または …»
    kExists = 10,
    kIsUpper = 11,
    kIsLower = 12,
    kIsHiragana = 13,
    kIsKatakana = 14,
    kIsHalfWidth = 15,
    kIsFullWidth = 16,
    kIsNumber = 17,
    kIsText = 18,
    kMatches = 19,  // a regular expression
    kIsObject = 20,
    kFileExists = 101,
    kFolderExists = 102,
};

// How a condition splits: its sides and test, analysed once.
struct ConditionForm {
    bool valid = false;
    int mode = kEqual;
    bool typeTest = false;
    QString left, right;   // for a type test `right` is the word
    QString lower, upper;  // ranges and alternatives
    ExprPtr leftExpr, rightExpr, lowerExpr, upperExpr;
    // A comparison of a plain variable with a number written in the text
    // («n＜2», «ｒ＝0»), the test of most loops and recursions: the
    // variable, and the number; -1 when the condition is anything else.
    int comparedVariable = -1;
    double comparedBound = 0;
};
using ConditionPtr = std::shared_ptr<const ConditionForm>;

// x against y by an ordering mode, kGreater to kAtMost.
inline bool orderedNumbers(int mode, double x, double y) {
    switch (mode) {
        case kGreater:
            return x > y;
        case kLess:
            return x < y;
        case kAtLeast:
            return x >= y;
        default:
            return x <= y;
    }
}

// The comparison of a form with a comparedVariable, whose variable holds the
// number x: false, with nothing decided, when the two are equal only as far
// as the last of 15 digits (their written forms then tell).
inline bool comparedWithBound(const ConditionForm& form, double x, bool* held) {
    const double y = form.comparedBound;
    if (form.mode >= kGreater) {
        *held = orderedNumbers(form.mode, x, y);
        return true;
    }
    bool same = x == y;
    if (!same) {
        const double scale = std::max(std::fabs(x), std::fabs(y));
        if (!std::isfinite(scale) || std::fabs(x - y) <= scale * 1e-13) return false;
    }
    *held = (form.mode == kEqual) == same;
    return true;
}

// How a "もし" line splits: the condition, its comparison word and the
// statements for true and false (both empty for the block form).
struct IfForm {
    int error = 0;  // 2 or 7 when the line is malformed
    QString condition;
    int mode = kAsWritten;
    bool anyOf = false;
    bool negated = false;  // the line holds "でないなら"
    QString whenTrue, whenFalse;
};

IfForm splitIfLine(const QString& operand);
ConditionPtr conditionFormOf(Engine& e, int mode, const QString& condition);
// The groups «［…］［…］» of a compound condition; empty when it has none.
std::vector<ConditionPtr> conditionGroups(Engine& e, int mode, const QString& condition);
bool evaluateConditionForm(Engine& e, const ConditionForm& form);
// A comparison of two constants or existing plain variables, made where they
// stand and running nothing; false when the condition needs more than that.
bool conditionInPlace(Engine& e, const ConditionForm& form, bool* held);
// Evaluates one condition; kAsWritten finds the operator in the text, kGreater
// to kAtMost come from a comparison word ("より上", "より下", "以上", "以下").
bool evaluateCondition(Engine& e, int mode, const QString& condition);
void registerConditionHandlers(HandlerTables& t);

}  // namespace vel
