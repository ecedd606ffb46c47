// The arithmetic behind the number functions, free of the engine so that each
// rule can be checked on its own: rounding and cutting at a number of digits,
// trigonometry in degrees, hexadecimal text, the statistics over lists, the
// 32-bit operands of the bitwise functions and fair random whole numbers.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <random>

namespace vel {

// The value as the language writes it (15 significant digits), read back. The
// cutting and rounding functions work on this value, so that 0.29 cut at two
// decimals is 0.29 and not 0.28 because of its binary neighbour.
double asWritten(double v);

// "四捨五入": halves away from zero. Digits 1 (and 0) give a whole number, 2 one
// decimal, 3 two decimals; negative digits give tens, hundreds and so on.
double roundAtDigits(double v, double digits);

// "切り捨て": toward zero, keeping `digits` decimals when given.
double cutAtDigits(double v, std::optional<double> digits);

// "小数切り捨て": the greatest whole number not above the value.
double floorWhole(double v);

// Sine, cosine or tangent of an angle in degrees, rounded to the nearest
// hundredth. nullopt for the tangent of an odd multiple of 90 degrees.
enum class Trig { Sine, Cosine, Tangent };
std::optional<double> trigInDegrees(Trig f, double degrees);

// Degrees to radians with the full double π.
double radiansOf(double degrees);

// A hexadecimal text ("FF", "&hFF", "ff"; full-width accepted) as a 32-bit
// value: up to eight digits, eight digits with the top bit set being negative
// (the form "１６進" writes negative numbers in). nullopt when the text is no
// hexadecimal number or needs more than 32 bits.
std::optional<qint64> readHexadecimal(const QString& text);

// A whole number as upper-case hexadecimal, negative numbers as their 32-bit
// two's complement; nullopt outside -2^31 to 2^32 - 1.
std::optional<QString> hexadecimalText(double v);

// A 32-bit operand of the bitwise functions: the value rounded (halves to even);
// 2^31 to 2^32 - 1 stand for their 32-bit pattern. nullopt outside that range.
std::optional<qint32> bitOperand(double v);

// The items of a list read as numbers (full-width digits accepted, a text that is
// no number counts 0).
std::vector<double> numbersOf(const QStringList& items);

// "合計": the running sum, taken to the nearest whole number (halves to even)
// after each addition.
double runningWholeSum(const std::vector<double>& values);

// "偏差値": 50 + 10 z for each item, z rounded to hundredths (halves to even).
// When every item is equal each one stands at the mean: 50.
std::vector<double> standardScores(const std::vector<double>& values);

// A random whole number from 0 to n (n rounded to a whole number; from n to 0
// when n is negative), every value equally likely.
double fairRandomWhole(std::mt19937_64& random, double n);

}  // namespace vel
