#include "core/regexp.h"

namespace vel {

RegExpCache& sharedRegExpCache() {
    static RegExpCache cache;
    return cache;
}

namespace {

// In the scripts' dialect "$" matches only at the very end of the text, while
// PCRE also lets it match before a final line break: write it as "\z" there.
// Escaped dollars and dollars inside a character class stay as they are.
QString toPcrePattern(const QString& pattern) {
    if (!pattern.contains(u'$')) return pattern;
    QString out;
    out.reserve(pattern.size() + 4);
    bool inClass = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\') {
            out += c;
            if (i + 1 < pattern.size()) out += pattern[++i];
            continue;
        }
        if (inClass) {
            if (c == u']') inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            // A "]" first in the class (after an optional "^") is a member.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^') out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == u']') out += pattern[++i];
            continue;
        }
        if (c == u'$')
            out += QStringLiteral("\\z");
        else
            out += c;
    }
    return out;
}

}  // namespace

const QRegularExpression& RegExpCache::get(const QString& pattern, bool ignoreCase) {
    const QString key = (ignoreCase ? QStringLiteral("i:") : QStringLiteral("c:")) + pattern;
    auto it = cache_.constFind(key);
    if (it != cache_.constEnd()) return *it;
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression re(toPcrePattern(pattern), options);
    if (cache_.size() > 1000) cache_.clear();
    return *cache_.insert(key, re);
}

const QRegularExpression* RegExp::compiled() const {
    const QRegularExpression& re = sharedRegExpCache().get(Pattern, IgnoreCase);
    return re.isValid() ? &re : nullptr;
}

QString RegExp::errorDescription() const {
    const QRegularExpression& re = sharedRegExpCache().get(Pattern, IgnoreCase);
    return re.isValid() ? QString() : re.errorString();
}

bool RegExp::Test(const QString& text, int* error) const {
    const QRegularExpression* re = compiled();
    if (error) *error = re ? 0 : kRegExpSyntaxError;
    return re && re->match(text).hasMatch();
}

std::vector<RegExpMatch> RegExp::Execute(const QString& text, int* error) const {
    std::vector<RegExpMatch> out;
    const QRegularExpression* re = compiled();
    if (error) *error = re ? 0 : kRegExpSyntaxError;
    if (!re) return out;
    auto it = re->globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        RegExpMatch r;
        r.FirstIndex = static_cast<int>(m.capturedStart());
        r.Length = static_cast<int>(m.capturedLength());
        r.Value = m.captured(0);
        for (int g = 1; g <= re->captureCount(); ++g) r.SubMatches << m.captured(g);
        out.push_back(std::move(r));
        if (!Global) break;
    }
    return out;
}

namespace {

// Expands a replacement of the dialect: $1…$99, $&, $`, $', $$.
QString expandReplacement(const QString& repl, const QRegularExpressionMatch& m,
                          const QString& subject, int groups) {
    QString out;
    for (int i = 0; i < repl.size(); ++i) {
        const QChar c = repl[i];
        if (c != u'$' || i + 1 >= repl.size()) {
            out += c;
            continue;
        }
        const QChar n = repl[i + 1];
        if (n == u'$') {
            out += u'$';
            ++i;
        } else if (n == u'&') {
            out += m.captured(0);
            ++i;
        } else if (n == u'`') {
            out += subject.left(m.capturedStart());
            ++i;
        } else if (n == u'\'') {
            out += subject.mid(m.capturedEnd());
            ++i;
        } else if (n.isDigit() && n.unicode() < 128) {
            // Two digits when that names an existing group, else one.
            int num = n.digitValue();
            int used = 1;
            if (i + 2 < repl.size() && repl[i + 2].isDigit() && repl[i + 2].unicode() < 128) {
                const int two = num * 10 + repl[i + 2].digitValue();
                if (two >= 1 && two <= groups) {
                    num = two;
                    used = 2;
                }
            }
            if (num >= 1 && num <= groups) {
                out += m.captured(num);
                i += used;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString RegExp::Replace(const QString& text, const QString& replacement, int* error) const {
    const QRegularExpression* re = compiled();
    if (error) *error = re ? 0 : kRegExpSyntaxError;
    if (!re) return text;
    QString out;
    int last = 0;
    auto it = re->globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += expandReplacement(replacement, m, text, re->captureCount());
        last = static_cast<int>(m.capturedEnd());
        if (!Global) break;
    }
    out += text.mid(last);
    return out;
}

}  // namespace vel
