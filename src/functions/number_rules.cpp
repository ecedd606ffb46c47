/*
 * Implements the number rules declared in the header. Rounding, cutting and flooring all pass
 * through asWritten before truncating. Digit counts go through wholeDigits and powerOfTen, and the
 * callers test for a zero or infinite power before dividing. The hexadecimal and bitwise helpers
 * accept the same range, -2^31 to 2^32 - 1, with the upper half read as negative 32-bit patterns.
 */
#include "functions/number_rules.h"

#include <cmath>
#include <numbers>

#include "core/textops.h"

namespace vel {

namespace {

// 10 to a whole power; 0 or infinity when the power leaves the range of doubles.
double powerOfTen(double digits) {
    return std::pow(10.0, digits);
}

// Digits as a whole number (halves to even), kept where powers of ten exist.
double wholeDigits(double digits) {
    if (!std::isfinite(digits)) return 0;
    // ±400 lies past either end of the double range (about ±308), so clamped counts still give the
    // 0 or infinity the callers test for. NaN or infinite digits count as 0.
    return std::clamp(roundHalfEven(digits), -400.0, 400.0);
}

}  // namespace

double asWritten(double v) {
    // Zero and non-finite values skip the round trip through text and come back as they are.
    if (!std::isfinite(v) || v == 0) return v;
    return QString::number(v, 'g', 15).toDouble();
}

double roundAtDigits(double v, double digits) {
    double d = wholeDigits(digits);
    const double half = v > 0 ? 0.5 : v < 0 ? -0.5 : 0.0;
    // Digits 1 and 0 both mean whole numbers, so a positive count is lowered by one. With digits
    // 3, d = 2 and 1.235 becomes 123.5 + 0.5 = 124, which over 100 gives 1.24.
    if (d > 0) d -= 1;
    if (d == 0) return std::trunc(asWritten(v) + half);
    const double p = powerOfTen(d);
    // A power of 0 asks for a place far above any double, so the result is 0.
    if (p == 0) return 0;
    const double scaled = v * p;
    if (!std::isfinite(scaled)) return v;  // finer than a double holds: nothing to round
    return std::trunc(asWritten(scaled) + half) / p;
}

double cutAtDigits(double v, std::optional<double> digits) {
    if (!digits) return std::trunc(asWritten(v));
    const double p = powerOfTen(wholeDigits(*digits));
    if (p == 0) return 0;
    const double scaled = v * p;
    if (!std::isfinite(scaled)) return v;
    return std::trunc(asWritten(scaled)) / p;
}

double floorWhole(double v) {
    return std::floor(asWritten(v));
}

double radiansOf(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

std::optional<double> trigInDegrees(Trig f, double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    const double r = radiansOf(degrees);
    double value = 0;
    switch (f) {
        case Trig::Sine:
            value = std::sin(r);
            break;
        case Trig::Cosine:
            value = std::cos(r);
            break;
        case Trig::Tangent:
            // The tangent has no value at 90 degrees and every 180 degrees on.
            if (std::fabs(std::fmod(degrees, 180.0)) == 90.0) return std::nullopt;
            value = std::tan(r);
            break;
    }
    // Results are kept to hundredths: sin 30° comes out of std::sin as 0.49999999999999994 and is
    // returned as 0.5.
    const double rounded = std::round(value * 100) / 100;
    return rounded == 0 ? 0.0 : rounded;  // no "-0"
}

std::optional<qint64> readHexadecimal(const QString& text) {
    QString s = trimBlanks(asciiHalfWidth(text));
    if (s.startsWith(QStringLiteral("&h"), Qt::CaseInsensitive)) s = s.mid(2);
    if (s.isEmpty()) return std::nullopt;
    int first = 0;
    while (first < s.size() - 1 && s[first] == u'0') ++first;
    s = s.mid(first);
    if (s.size() > 8) return std::nullopt;
    bool ok = false;
    const quint32 pattern = s.toUInt(&ok, 16);
    // toUInt would accept a sign or blanks: only digits count here.
    for (const QChar c : s)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127) ok = false;
    if (!ok) return std::nullopt;
    // Only a full eight-digit text is read as signed: "FFFFFFFF" gives -1, "FFFFFFF" gives
    // 268435455.
    if (s.size() == 8) return static_cast<qint32>(pattern);
    return pattern;
}

std::optional<QString> hexadecimalText(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = roundHalfEven(v);
    if (r < -2147483648.0 || r > 4294967295.0) return std::nullopt;
    const quint32 pattern =
        r < 0 ? static_cast<quint32>(static_cast<qint32>(r)) : static_cast<quint32>(r);
    return QString::number(pattern, 16).toUpper();
}

std::optional<qint32> bitOperand(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = roundHalfEven(v);
    if (r < -2147483648.0 || r > 4294967295.0) return std::nullopt;
    if (r < 0) return static_cast<qint32>(r);
    // Going through quint32 keeps the pattern, so 4294967295 comes out as -1.
    return static_cast<qint32>(static_cast<quint32>(r));
}

std::vector<double> numbersOf(const QStringList& items) {
    std::vector<double> out;
    out.reserve(items.size());
    for (const QString& item : items) out.push_back(toNumber(item));
    return out;
}

double runningWholeSum(const std::vector<double>& values) {
    double sum = 0;
    // Rounding after each addition makes the grouping count: 1.5 + 1.5 gives 2, then 4.
    for (double v : values) sum = roundHalfEven(sum + v);
    return sum;
}

std::vector<double> standardScores(const std::vector<double>& values) {
    std::vector<double> scores;
    if (values.empty()) return scores;
    const double n = static_cast<double>(values.size());
    double mean = 0;
    // This is the population variance. For 1 and 3 the mean is 2 and the deviation 1, so z is -1
    // and 1 and the scores are 40 and 60.
    for (double v : values) mean += v / n;
    double variance = 0;
    for (double v : values) variance += (v - mean) * (v - mean) / n;
    const double deviation = std::sqrt(variance);
    for (double v : values) {
        double z = deviation > 0 ? (v - mean) / deviation : 0;
        z = roundHalfEven(asWritten(z * 100)) / 100;
        scores.push_back(50 + 10 * z);
    }
    return scores;
}

double fairRandomWhole(std::mt19937_64& random, double n) {
    if (!std::isfinite(n)) return 0;
    const double whole = roundHalfEven(n);
    // Beyond the whole numbers a double counts exactly, draw a fraction instead.
    if (std::fabs(whole) > 9007199254740992.0)
        return roundHalfEven(whole * std::generate_canonical<double, 53>(random));
    // Within 2^53 the whole number fits qint64 exactly. The bounds are ordered so that n = -3
    // draws from -3 to 0.
    const qint64 limit = static_cast<qint64>(whole);
    std::uniform_int_distribution<qint64> pick(std::min<qint64>(0, limit),
                                               std::max<qint64>(0, limit));
    return static_cast<double>(pick(random));
}

}  // namespace vel
