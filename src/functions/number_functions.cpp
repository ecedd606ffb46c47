// The number functions: hexadecimal text, cutting and rounding, trigonometry in
// degrees, powers, logarithm, square root, random numbers, the statistics over
// lists and table columns, and the bitwise functions on 32-bit whole numbers.
// A function that cannot give a value reports why and gives an empty result.
#include <cmath>
#include <numbers>

#include "core/engine.h"
#include "functions/functions.h"
#include "functions/number_rules.h"

namespace vel {

namespace {

// Reports a missing argument; true when the raw argument text is empty.
bool missing(Engine& e, const QString& raw) {
    if (!trimBlanks(raw).isEmpty()) return false;
    e.reportError(34, kStyleWarning);
    return true;
}

// A value outside what the function can work with: error 4 with the value.
QString outOfRange(Engine& e, double value) {
    e.reportError(4, kStyleWarning, QStringLiteral("\\n") + formatNumber(value));
    return QString();
}

// The one numeric argument of a function; nullopt (reported) when it is missing.
std::optional<double> numberArgument(Engine& e, const QString& raw) {
    if (missing(e, raw)) return std::nullopt;
    return e.evaluateNumber(raw);
}

// ---- hexadecimal

// «１０進（「FF」）», «１０進（「&hFF」）»: the value of a hexadecimal text.
QString fromHexadecimal(Engine& e, const QString& argument) {
    if (missing(e, argument)) return QString();
    const QString text = e.evaluateValue(argument);
    const auto v = readHexadecimal(text);
    if (!v) {
        e.reportError(8, kStyleWarning, text);
        return QString();
    }
    return QString::number(*v);
}

QString toHexadecimal(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    const auto text = hexadecimalText(*v);
    return text ? *text : outOfRange(e, *v);
}

// ---- cutting and rounding

// «切り捨て（値［，桁］）»: toward zero, keeping that many decimals.
QString cut(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0))) return QString();
    const double v = e.evaluateNumber(parts[0]);
    std::optional<double> digits;
    if (parts.size() > 1 && !trimBlanks(parts[1]).isEmpty()) digits = e.evaluateNumber(parts[1]);
    return formatNumber(cutAtDigits(v, digits));
}

QString floorOf(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    return v ? formatNumber(floorWhole(*v)) : QString();
}

// «四捨五入（値，桁）»: halves away from zero; digits 1 give a whole number, 2 one
// decimal. Without digits the value is rounded to a whole number.
QString roundOf(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0))) return QString();
    const double v = e.evaluateNumber(parts[0]);
    const double digits = parts.size() > 1 ? e.evaluateNumber(parts[1]) : 0;
    return formatNumber(roundAtDigits(v, digits));
}

QString absoluteOf(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    return v ? formatNumber(std::fabs(*v)) : QString();
}

// ---- trigonometry, powers, logarithm

QString trig(Engine& e, const QString& argument, Trig f) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    const auto r = trigInDegrees(f, *v);
    return r ? formatNumber(*r) : outOfRange(e, *v);
}

QString sine(Engine& e, const QString& argument) {
    return trig(e, argument, Trig::Sine);
}
QString cosine(Engine& e, const QString& argument) {
    return trig(e, argument, Trig::Cosine);
}
QString tangent(Engine& e, const QString& argument) {
    return trig(e, argument, Trig::Tangent);
}

QString squareRoot(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    return *v < 0 ? outOfRange(e, *v) : formatNumber(std::sqrt(*v));
}

// «べき乗（x）»: e to the power x.
QString exponential(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    const double r = std::exp(*v);
    return std::isfinite(r) ? formatNumber(r) : outOfRange(e, *v);
}

QString logarithm(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    return *v <= 0 ? outOfRange(e, *v) : formatNumber(std::log(*v));
}

QString arcTangent(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    return v ? formatNumber(std::atan(*v)) : QString();
}

QString arcSine(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    return std::fabs(*v) > 1 ? outOfRange(e, *v) : formatNumber(std::asin(*v));
}

QString arcCosine(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    if (!v) return QString();
    return std::fabs(*v) > 1 ? outOfRange(e, *v) : formatNumber(std::acos(*v));
}

QString radians(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    return v ? formatNumber(radiansOf(*v)) : QString();
}

QString pi(Engine&, const QString&) {
    return formatNumber(std::numbers::pi);
}

// «乱数（n）»: a whole number from 0 to n, each equally likely.
QString randomWhole(Engine& e, const QString& argument) {
    const auto v = numberArgument(e, argument);
    return v ? formatNumber(fairRandomWhole(e.random, *v)) : QString();
}

// ---- statistics

// The numbers of «関数（リスト，列）»: column 0 takes every comma-separated item,
// column n the n-th item of every line. A final line break ends the last line
// rather than starting an empty one. nullopt (reported) when the list is missing;
// *empty tells whether the list held nothing.
std::optional<std::vector<double>> listNumbers(Engine& e, const QString& argument, bool* empty) {
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0))) return std::nullopt;
    QString list = e.evaluateValue(parts[0]);
    const int column = parts.size() > 1 ? toInt32(e.evaluateNumber(parts[1])) : 0;
    if (list.endsWith(kCrLf)) list.chop(2);
    *empty = trimBlanks(list).isEmpty();
    if (*empty) return std::vector<double>();
    return numbersOf(Engine::arrayElements(list, column));
}

QString total(Engine& e, const QString& argument) {
    bool empty = false;
    const auto values = listNumbers(e, argument, &empty);
    return values ? formatNumber(runningWholeSum(*values)) : QString();
}

// «平均»: the running whole-number sum of «合計» divided by the number of items.
QString average(Engine& e, const QString& argument) {
    bool empty = false;
    const auto values = listNumbers(e, argument, &empty);
    if (!values) return QString();
    if (empty) {
        e.reportError(34, kStyleWarning);
        return QString();
    }
    return formatNumber(runningWholeSum(*values) / static_cast<double>(values->size()));
}

QString standardScore(Engine& e, const QString& argument) {
    bool empty = false;
    const auto values = listNumbers(e, argument, &empty);
    if (!values) return QString();
    if (empty) {
        e.reportError(34, kStyleWarning);
        return QString();
    }
    QStringList out;
    for (double s : standardScores(*values)) out << formatNumber(s);
    return out.join(u',');
}

// ---- bitwise functions

// Applies a bitwise operation to the two 32-bit operands of the argument.
QString bitwise(Engine& e, const QString& argument, qint32 (*op)(qint32, qint32)) {
    const QStringList parts = e.splitArguments(argument, false);
    if (missing(e, parts.value(0)) || missing(e, parts.value(1))) return QString();
    const double a = e.evaluateNumber(parts[0]);
    const double b = e.evaluateNumber(parts[1]);
    const auto x = bitOperand(a);
    if (!x) return outOfRange(e, a);
    const auto y = bitOperand(b);
    if (!y) return outOfRange(e, b);
    return QString::number(op(*x, *y));
}

QString bitOr(Engine& e, const QString& a) {
    return bitwise(e, a, [](qint32 x, qint32 y) { return x | y; });
}
QString bitImplication(Engine& e, const QString& a) {
    return bitwise(e, a, [](qint32 x, qint32 y) { return ~x | y; });
}
QString bitXor(Engine& e, const QString& a) {
    return bitwise(e, a, [](qint32 x, qint32 y) { return x ^ y; });
}
QString bitEquivalence(Engine& e, const QString& a) {
    return bitwise(e, a, [](qint32 x, qint32 y) { return ~(x ^ y); });
}
QString bitAnd(Engine& e, const QString& a) {
    return bitwise(e, a, [](qint32 x, qint32 y) { return x & y; });
}

const FunctionEntry kFunctions[] = {
    {300, fromHexadecimal}, {301, toHexadecimal},  {302, cut},
    {303, floorOf},         {304, sine},           {305, cosine},
    {306, tangent},         {307, roundOf},        {308, absoluteOf},
    {309, squareRoot},      {310, exponential},    {311, randomWhole},
    {312, logarithm},       {313, standardScore},  {314, average},
    {315, total},           {316, bitOr},          {317, bitImplication},
    {318, bitXor},          {319, bitEquivalence}, {320, bitAnd},
    {321, arcTangent},      {322, radians},        {323, pi},
    {324, arcSine},         {325, arcCosine},
};

}  // namespace

void registerNumberFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
