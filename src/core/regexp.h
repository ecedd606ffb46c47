// The regular-expression component: the members scripts rely on (Pattern,
// IgnoreCase, Global, Test, Execute, Replace) in the dialect scripts are
// written in, on QRegularExpression. Patterns are compiled once per distinct
// pattern and options.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace vel {

// The error number the component raises for a pattern it rejects.
constexpr int kRegExpSyntaxError = 5017;

struct RegExpMatch {
    int FirstIndex = 0;  // counted from 0
    int Length = 0;
    QString Value;
    QStringList SubMatches;
};

class RegExp {
  public:
    QString Pattern;
    bool IgnoreCase = false;
    bool Global = false;

    // Each call sets `error` to 0 or to kRegExpSyntaxError (the pattern was
    // rejected; the result is then false or empty).
    bool Test(const QString& text, int* error = nullptr) const;
    std::vector<RegExpMatch> Execute(const QString& text, int* error = nullptr) const;
    QString Replace(const QString& text, const QString& replacement, int* error = nullptr) const;
    // The rejected pattern's description, empty when the pattern is valid.
    QString errorDescription() const;

  private:
    const QRegularExpression* compiled() const;
};

// Compiled patterns shared by every use in a process.
class RegExpCache {
  public:
    const QRegularExpression& get(const QString& pattern, bool ignoreCase);

  private:
    QHash<QString, QRegularExpression> cache_;
};

RegExpCache& sharedRegExpCache();

}  // namespace vel
