// The arithmetic of the number functions, one rule at a time.
#include "functions/number_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/textops.h"

namespace vel {
namespace {

// The digit count sets where rounding happens. 1 and 0 both round to a whole number. A positive
// count n keeps n−1 decimals, so 3 gives 1.234→1.23. A negative count rounds to tens (−1) or
// hundreds (−2). Halves go away from zero in each direction: 2.5→3 and −2.5→−3.
TEST(NumberRules, RoundsHalvesAwayFromZeroWithItsDigitRule) {
    EXPECT_EQ(roundAtDigits(2.5, 1), 3);
    EXPECT_EQ(roundAtDigits(-2.5, 1), -3);
    EXPECT_EQ(roundAtDigits(2.4, 1), 2);
    EXPECT_EQ(roundAtDigits(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(roundAtDigits(1.234, 3), 1.23);
    EXPECT_DOUBLE_EQ(roundAtDigits(1.235, 3), 1.24);
    EXPECT_DOUBLE_EQ(roundAtDigits(-1.235, 3), -1.24);
    EXPECT_DOUBLE_EQ(roundAtDigits(1.25, 2), 1.3);
    EXPECT_EQ(roundAtDigits(1234, -1), 1230);
    EXPECT_EQ(roundAtDigits(1235, -1), 1240);
    EXPECT_EQ(roundAtDigits(1250, -2), 1300);
    // Values that a double holds just below their written form still round up.
    EXPECT_DOUBLE_EQ(roundAtDigits(1.005, 3), 1.01);
    EXPECT_EQ(roundAtDigits(0.49999999999999994, 1), 1);  // written 0.5
    EXPECT_EQ(roundAtDigits(0, 3), 0);
    // A digit count far beyond a double's range returns the value unchanged instead of
    // overflowing.
    EXPECT_EQ(roundAtDigits(1e300, 400), 1e300);
}

TEST(NumberRules, CutsTowardZero) {
    // Unlike roundAtDigits, the count here is the number of decimals kept: 2 gives 1.239→1.23. No
    // count cuts to a whole number toward zero (−1.5→−1), and −2 cuts to hundreds.
    EXPECT_DOUBLE_EQ(cutAtDigits(1.239, 2.0), 1.23);
    EXPECT_EQ(cutAtDigits(-1.5, std::nullopt), -1);
    EXPECT_EQ(cutAtDigits(1.9, std::nullopt), 1);
    EXPECT_DOUBLE_EQ(cutAtDigits(-1.239, 2.0), -1.23);
    // In doubles, 0.29×100 is 28.999999999999996, yet the cut keeps 0.29 instead of dropping to
    // 0.28.
    EXPECT_DOUBLE_EQ(cutAtDigits(0.29, 2.0), 0.29);
    EXPECT_EQ(cutAtDigits(1299, -2.0), 1200);
    // floorWhole goes down, not toward zero, so −1.5 gives −2 while cutAtDigits gives −1.
    EXPECT_EQ(floorWhole(-1.5), -2);
    EXPECT_EQ(floorWhole(1.5), 1);
    EXPECT_EQ(floorWhole(-2), -2);
}

TEST(NumberRules, TrigonometryRoundsToTheNearestHundredth) {
    // Results are rounded to two decimals. sin 45° = 0.7071… gives 0.71, tan 60° = 1.732… gives
    // 1.73, and sin 180°, about 1.2e−16 in doubles, gives 0.
    EXPECT_EQ(*trigInDegrees(Trig::Sine, 0), 0);
    EXPECT_EQ(*trigInDegrees(Trig::Sine, 30), 0.5);
    EXPECT_EQ(*trigInDegrees(Trig::Sine, 45), 0.71);
    EXPECT_EQ(*trigInDegrees(Trig::Sine, 90), 1);
    EXPECT_EQ(*trigInDegrees(Trig::Sine, 180), 0);
    EXPECT_EQ(*trigInDegrees(Trig::Sine, -30), -0.5);
    // sin(−180°) rounds to positive zero, not negative zero.
    EXPECT_FALSE(std::signbit(*trigInDegrees(Trig::Sine, -180)));
    EXPECT_EQ(*trigInDegrees(Trig::Cosine, 60), 0.5);
    EXPECT_EQ(*trigInDegrees(Trig::Cosine, 90), 0);
    EXPECT_EQ(*trigInDegrees(Trig::Cosine, 180), -1);
    EXPECT_EQ(*trigInDegrees(Trig::Tangent, 45), 1);
    EXPECT_EQ(*trigInDegrees(Trig::Tangent, 60), 1.73);
    // Tangent at odd multiples of 90°, including negative ones, gives no value instead of a huge
    // number.
    EXPECT_FALSE(trigInDegrees(Trig::Tangent, 90).has_value());
    EXPECT_FALSE(trigInDegrees(Trig::Tangent, -270).has_value());
    EXPECT_DOUBLE_EQ(radiansOf(180), 3.141592653589793);
}

TEST(NumberRules, ReadsHexadecimalInEveryForm) {
    // Accepted forms are an optional &h or &H prefix, full-width letters and digits, and
    // surrounding spaces.
    for (const char16_t* text : {u"FF", u"ff", u"&hFF", u"&HFF", u"＆ｈＦＦ", u"ＦＦ", u" 00ff "})
        EXPECT_EQ(readHexadecimal(QString::fromUtf16(text)).value_or(-1), 255)
            << QString::fromUtf16(text).toStdString();
    EXPECT_EQ(readHexadecimal(QStringLiteral("FFFF")).value_or(0), 65535);
    EXPECT_EQ(readHexadecimal(QStringLiteral("7FFFFFFF")).value_or(0), 2147483647);
    // Eight digits are read as a 32-bit two's-complement value, so FFFFFFFF is −1.
    EXPECT_EQ(readHexadecimal(QStringLiteral("FFFFFFFF")).value_or(0), -1);
    EXPECT_EQ(readHexadecimal(QStringLiteral("0")).value_or(-1), 0);
    // Rejected texts are empty ones, a bare prefix, non-hex letters, signs, inner spaces and more
    // than eight digits.
    for (const char16_t* text : {u"", u"&h", u"G1", u"-FF", u"+FF", u"1 2", u"123456789"})
        EXPECT_FALSE(readHexadecimal(QString::fromUtf16(text)).has_value())
            << QString::fromUtf16(text).toStdString();
}

TEST(NumberRules, WritesHexadecimal) {
    EXPECT_EQ(hexadecimalText(255).value_or(QString()), QStringLiteral("FF"));
    EXPECT_EQ(hexadecimalText(0).value_or(QString()), QStringLiteral("0"));
    EXPECT_EQ(hexadecimalText(-1).value_or(QString()), QStringLiteral("FFFFFFFF"));
    // The fraction is dropped before conversion: 254.5 is written as FE.
    EXPECT_EQ(hexadecimalText(254.5).value_or(QString()), QStringLiteral("FE"));
    EXPECT_EQ(hexadecimalText(4294967295.0).value_or(QString()), QStringLiteral("FFFFFFFF"));
    // The accepted range is −2147483648 to 4294967295. Values up to 4294967295 wrap to 32 bits,
    // and anything outside the range gives no text.
    EXPECT_FALSE(hexadecimalText(4294967296.0).has_value());
    EXPECT_FALSE(hexadecimalText(-2147483649.0).has_value());
    // What is written reads back.
    for (double v : {0.0, 1.0, 255.0, 65535.0, 2147483647.0, -1.0, -2147483648.0})
        EXPECT_EQ(readHexadecimal(*hexadecimalText(v)).value_or(12345), v);
}

TEST(NumberRules, BitOperandsAre32Bit) {
    // These are the same range and wrap as in hexadecimalText. 4294967295 becomes −1, and 2.5 is
    // truncated to 2.
    EXPECT_EQ(bitOperand(5).value_or(0), 5);
    EXPECT_EQ(bitOperand(-1).value_or(0), -1);
    EXPECT_EQ(bitOperand(4294967295.0).value_or(0), -1);
    EXPECT_EQ(bitOperand(2.5).value_or(0), 2);
    EXPECT_FALSE(bitOperand(4294967296.0).has_value());
    EXPECT_FALSE(bitOperand(-2147483649.0).has_value());
}

TEST(NumberRules, RunningWholeSum) {
    // The expected sums match halves going to the even whole number: {1.5, 1.5}→4, {0.5, 0.5}→0,
    // {2.5}→2. An empty list gives 0.
    EXPECT_EQ(runningWholeSum({1.5, 1.5}), 4);
    EXPECT_EQ(runningWholeSum({0.5, 0.5}), 0);
    EXPECT_EQ(runningWholeSum({2.5}), 2);
    EXPECT_EQ(runningWholeSum({}), 0);
    // numbersOf reads the full-width １ as 1 and "2" as 2. "x" adds nothing, so the total is 3.
    EXPECT_EQ(runningWholeSum(
                  numbersOf({QStringLiteral("１"), QStringLiteral("x"), QStringLiteral("2")})),
              3);
}

TEST(NumberRules, StandardScoresAreFiftyPlusTenZ) {
    // For {40, 60} the mean is 50 and the population deviation is 10, so z = ±1 and the scores are
    // 50 ± 10. Dividing by n−1 would not give exactly 40 and 60.
    auto scores = standardScores({40, 60});
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_DOUBLE_EQ(scores[0], 40);
    EXPECT_DOUBLE_EQ(scores[1], 60);
    scores = standardScores({1, 2, 3, 4});
    // mean 2.5, deviation 1.118…: z = ±1.34, ±0.45
    ASSERT_EQ(scores.size(), 4u);
    EXPECT_EQ(formatNumber(scores[0]), QStringLiteral("36.6"));
    EXPECT_EQ(formatNumber(scores[1]), QStringLiteral("45.5"));
    EXPECT_EQ(formatNumber(scores[2]), QStringLiteral("54.5"));
    EXPECT_EQ(formatNumber(scores[3]), QStringLiteral("63.4"));
    // With equal values the deviation is zero, so every score is 50 instead of a division by zero.
    scores = standardScores({7, 7, 7});
    for (double s : scores) EXPECT_EQ(s, 50);
    EXPECT_TRUE(standardScores({}).empty());
}

TEST(NumberRules, RandomWholeNumbersAreFair) {
    // The fixed seed makes the 70000 draws the same on each run, so the count bounds below cannot
    // fail by chance from run to run.
    std::mt19937_64 random(12345);
    std::array<int, 7> counts{};
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) {
        // A maximum of 6 gives whole numbers from 0 to 6 inclusive, seven values, which is why
        // counts has seven slots.
        const double v = fairRandomWhole(random, 6);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 6);
        ASSERT_EQ(v, std::trunc(v));
        ++counts[static_cast<int>(v)];
    }
    // Each value 10000 times on average; the ends as often as the middle.
    for (int c : counts) {
        EXPECT_GT(c, 9400);
        EXPECT_LT(c, 10600);
    }
    for (int i = 0; i < 100; ++i) {
        // A negative maximum gives the range from that value up to 0.
        const double v = fairRandomWhole(random, -3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 0);
    }
    EXPECT_EQ(fairRandomWhole(random, 0), 0);
}

TEST(NumberRules, AsWrittenKeepsFifteenDigits) {
    // Values are rounded to 15 significant digits. 0.1 + 0.2 = 0.30000000000000004 becomes 0.3,
    // and 28.999999999999996 becomes 29. 123456789.125 has only 12 significant digits, so it is
    // kept.
    EXPECT_EQ(asWritten(0.1 + 0.2), 0.3);
    EXPECT_EQ(asWritten(28.999999999999996), 29);
    EXPECT_EQ(asWritten(123456789.125), 123456789.125);
}

}  // namespace
}  // namespace vel
