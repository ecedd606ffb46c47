// Text operations shared by the whole language: bracket-aware searching, the
// escaping of separators inside list elements, number reading and writing, and
// the small path helpers. Positions follow the language: 1-based, 0 = none.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vel {

inline const QString kNotFound = QStringLiteral("{no}");
inline const QString kCrLf = QStringLiteral("\r\n");
// The most elements one array may hold: an index beyond it is an error, not an
// attempt to allocate it.
inline constexpr qint64 kMaxArrayEntries = 64ll * 1024 * 1024;
// The longest text a statement may build; longer is an error, not an attempt.
inline constexpr qint64 kMaxTextLength = 512ll * 1024 * 1024;

// Blanks the language trims: the half-width blank and the ideographic space.
inline bool isTrimBlank(QChar c) {
    return c == u' ' || c == QChar(0x3000);
}
QString trimBlanks(const QString& s);
QString trimLeftBlanks(const QString& s);
QString trimRightBlanks(const QString& s);

// True when the 1-based position lies inside one of the bracket pairs
// (k-th opening character with the k-th closing character). Position 0 (none)
// is never inside; a pair unbalanced in the whole text is ignored.
bool isInsideBrackets(const QString& text, int pos, const QString& opening, const QString& closing);

// The same question for many positions of one text, each answered in constant
// time: long lines are searched in linear time, not in time that grows with
// the square of their length.
class BracketIndex {
  public:
    BracketIndex(const QString& text, const QString& opening, const QString& closing);
    bool inside(int pos) const;  // 1-based, as isInsideBrackets

  private:
    // Per balanced pair: opening minus closing characters before each position.
    std::vector<std::vector<int>> depth_;
    int size_ = 0;
};

// First occurrence of `what` after `start` (0-based offset where searching begins is
// start, i.e. the search begins at 1-based position start+1) that is not inside
// "（）" or "「」". "，" also finds "、" and ",". Returns 1-based position, 0 = none.
int findTopLevel(int start, const QString& text, const QString& what);

// Last occurrence of `what` at or before 1-based `start` (-1 = end) not inside
// "（" "(" "［" "「" brackets. Returns 1-based position, 0 = none.
int findLastTopLevel(const QString& text, const QString& what, int start = -1);

// First occurrence not inside "（" "(" "［" "「" brackets (the parser's rule).
int findFirstOutside(const QString& text, const QString& what);

// Cuts at every "、" "，" "," outside "（）" and "「」" (unevaluated parts).
QStringList splitTopLevel(const QString& text);

QString escapeSeparators(const QString& s);
QString unescapeSeparators(const QString& s);

// The numeric test of the language: optional blanks and sign, digits with an
// optional point and exponent (full-width digits accepted), or "&H" hexadecimal.
bool isNumeric(const QString& s);
// Value of a text that passes isNumeric; nullopt otherwise.
std::optional<double> parseNumber(const QString& s);
// Any text to a number: the number it reads as, else the longest numeric prefix
// after width folding, else 0.
double toNumber(const QString& s);
// Numbers to text: at most 15 significant digits, no trailing zeros, "E" exponent
// for extreme magnitudes.
QString formatNumber(double v);
// Rounding to the nearest whole number with halves to the even neighbour.
double roundHalfEven(double v);
qint32 toInt32(double v);

// A truth value written as text: "True"/"False" in any case, or a number (not 0
// is true). Anything else is false.
bool readTruthValue(const QString& s);

// Full-width ASCII letters, digits and signs to their half-width forms.
QString asciiHalfWidth(const QString& s);

QString stripEnclosing(const QString& s, QChar first, QChar last);
bool isQuoted(const QString& s);  // 「…」
QString dropRight(const QString& s, int n);
int countOccurrences(const QString& text, const QString& what);
int nthPosition(const QString& text, const QString& what, int n);

// Paths: scripts may use "\" or "/"; results always use "/".
QString normalisePath(const QString& p);
QString folderOf(const QString& path);
QString fileNameOf(const QString& path);
QString withTrailingSeparator(const QString& p);

// Converts CR LF / lone LF line ends of a file to the CR LF the engine uses.
QString toCrLf(const QString& s);

}  // namespace vel
