// Compiled value expressions. An expression text is analysed once into a small
// tree: constants already converted, «＆» joins and «［…］» templates already
// split, arithmetic already in postfix order, and names carrying the variable
// id they resolve to. Evaluating the tree follows the language's rules for the
// text exactly; only the repeated analysis of the text is gone.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/value.h"

namespace vel {

class Engine;
struct xxCmdData;

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// One step of a postfix arithmetic expression.
struct ArithStep {
    char16_t op = 0;        // + - * / ^ % \ ; 0 for an operand
    bool constant = false;  // a number written in the text
    double value = 0;
    ExprPtr operand;  // evaluated when the expression runs
};

// A name, with or without a bracketed argument: a variable or array element, a
// table name, a function, a named constant, a property or a procedure.
struct NameRef {
    QString text;      // the whole name expression, enclosing brackets removed
    QString name;      // the name before the argument bracket
    QString argument;  // the text inside the argument bracket
    bool hasArgument = false;
    int variableId = -1;
    // The function the name resolves to, kept for the vocabulary generation.
    mutable const xxCmdData* function = nullptr;
    mutable QString constant;
    mutable int resolvedFor = -1;
    mutable bool isConstant = false;
    // The argument split at its top-level commas, each part compiled: made
    // the first time a function asks for its arguments one by one.
    mutable std::vector<ExprPtr> argumentParts;
    mutable bool argumentPartsReady = false;
};

struct Expr {
    enum Kind { Text, Concat, Template, Arithmetic, Name, Malformed };
    Kind kind = Text;
    // Name: the variable a name without an argument reads, next to the kind
    // so that reading an operand looks at one place; -1 for anything else.
    int plainVariable = -1;
    // Arithmetic: how it is computed without running anything, decided once:
    // two operands added or subtracted, a short postfix run on a stack of
    // its own, or not at all (too long to run without allocating).
    enum class Quiet : std::uint8_t { No, AddSub, Stack };
    Quiet quiet = Quiet::No;
    // AddSub of two operands that are each a written number or a plain
    // variable: read from here, without the steps and their operands'
    // trees (Engine::evaluateInPlace). A side's variable, or -1 for the
    // number written beside it.
    bool addDirect = false;
    bool addSubtracts = false;
    int addVariable[2] = {-1, -1};
    double addNumber[2] = {0, 0};
    // A variable and a written number after it («n－1», the commonest
    // form): the number to add, negated for a subtraction (x − c and
    // x + (−c) are the same number).
    bool addVariableNumber = false;
    double addConstant = 0;
    Value constant;                // Text
    std::vector<QString> pieces;   // Template: literal, inner, literal, …
    std::vector<ExprPtr> inner;    // Template: the inner expressions; Concat: the parts
    bool quoted = false;           // Template: drop the outer 「」
    std::vector<ArithStep> steps;  // Arithmetic
    NameRef ref;                   // Name
};

// Analyses an expression text (blanks around it are ignored).
ExprPtr compileExpression(Engine& e, const QString& text);
// Analyses the text as arithmetic even when it holds no operator.
ExprPtr compileArithmeticOnly(Engine& e, const QString& text);
Value evaluate(Engine& e, const Expr& expr);
// Evaluates an expression that can run nothing (a constant, an existing
// variable, arithmetic of those): true with its value; false, with nothing
// evaluated, for every other expression. Evaluating such an expression twice
// gives the same value twice.
bool evaluateQuietly(Engine& e, const Expr& x, Value* out);
// True when evaluating the expression may read the variable `id`.
bool mentionsVariable(const Expr& x, int id);

}  // namespace vel
