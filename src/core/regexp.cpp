#include "core/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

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

// The error a search raises when it gave up on a resource limit (runaway
// backtracking): the component's "out of stack space".
constexpr int kRegExpLimitError = 28;

// A pattern compiled for PCRE2 directly, as QRegularExpression compiles it.
struct DirectCode {
    std::shared_ptr<pcre2_code_16> code;
};

QHash<QString, DirectCode>& directCodes() {
    static QHash<QString, DirectCode> codes;
    return codes;
}

const pcre2_code_16* directCode(const QString& pcrePattern, bool ignoreCase) {
    const QString key = (ignoreCase ? QStringLiteral("i:") : QStringLiteral("c:")) + pcrePattern;
    auto& codes = directCodes();
    auto it = codes.constFind(key);
    if (it != codes.constEnd()) return it->code.get();
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (ignoreCase) options |= PCRE2_CASELESS;
    int status = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pcrePattern.utf16()),
                                           pcrePattern.size(), options, &status, &offset, nullptr);
    if (code) pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
    if (codes.size() > 1000) codes.clear();
    return codes.insert(key, DirectCode{std::shared_ptr<pcre2_code_16>(code, pcre2_code_free_16)})
        ->code.get();
}

// QRegularExpression reads a search that PCRE2 abandoned at its match, depth
// or heap limit as "no match", which would give scripts a wrong answer. After
// such a "no match" the search from `offset` runs once more on PCRE2 itself,
// with the same limits and stack, to tell the two apart. Returns PCRE2's reason
// when a limit ended the search, an empty text for a genuine "no match".
QString limitFailure(const QString& pattern, bool ignoreCase, const QString& subject,
                     qsizetype offset) {
    const pcre2_code_16* code = directCode(toPcrePattern(pattern), ignoreCase);
    if (!code) return QString();
    std::unique_ptr<pcre2_match_data_16, void (*)(pcre2_match_data_16*)> data(
        pcre2_match_data_create_from_pattern_16(code, nullptr), pcre2_match_data_free_16);
    std::unique_ptr<pcre2_match_context_16, void (*)(pcre2_match_context_16*)> context(
        pcre2_match_context_create_16(nullptr), pcre2_match_context_free_16);
    std::unique_ptr<pcre2_jit_stack_16, void (*)(pcre2_jit_stack_16*)> stack(
        pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, nullptr), pcre2_jit_stack_free_16);
    if (!data || !context) return QString();
    if (stack) pcre2_jit_stack_assign_16(context.get(), nullptr, stack.get());
    const int result = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(subject.utf16()),
                                      subject.size(), offset, 0, data.get(), context.get());
    if (result >= 0 || result == PCRE2_ERROR_NOMATCH || result == PCRE2_ERROR_PARTIAL)
        return QString();
    PCRE2_UCHAR16 message[256];
    const int length = pcre2_get_error_message_16(result, message, 256);
    return length > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(message), length)
                      : QStringLiteral("PCRE2 error %1").arg(result);
}

// The reason the last search of a pattern gave up, for errorDescription().
struct LimitRecord {
    QString key, reason;
};

LimitRecord& lastLimit() {
    static LimitRecord record;
    return record;
}

QString limitKey(const QString& pattern, bool ignoreCase) {
    return (ignoreCase ? QStringLiteral("i:") : QStringLiteral("c:")) + pattern;
}

// Records the outcome of a search that ended without a match at `offset`;
// true (with `error` set) when a resource limit ended it.
bool searchGaveUp(const QString& pattern, bool ignoreCase, const QString& subject, qsizetype offset,
                  int* error) {
    const QString reason = limitFailure(pattern, ignoreCase, subject, offset);
    if (reason.isEmpty()) return false;
    lastLimit() = {limitKey(pattern, ignoreCase), reason};
    if (error) *error = kRegExpLimitError;
    return true;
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
    if (!re.isValid()) return re.errorString();
    const LimitRecord& limit = lastLimit();
    return limit.key == limitKey(Pattern, IgnoreCase) ? limit.reason : QString();
}

bool RegExp::Test(const QString& text, int* error) const {
    const QRegularExpression* re = compiled();
    if (error) *error = re ? 0 : kRegExpSyntaxError;
    if (!re) return false;
    if (re->match(text).hasMatch()) return true;
    searchGaveUp(Pattern, IgnoreCase, text, 0, error);
    return false;
}

std::vector<RegExpMatch> RegExp::Execute(const QString& text, int* error) const {
    std::vector<RegExpMatch> out;
    const QRegularExpression* re = compiled();
    if (error) *error = re ? 0 : kRegExpSyntaxError;
    if (!re) return out;
    auto it = re->globalMatch(text);
    qsizetype resumeAt = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        resumeAt = m.capturedEnd();
        RegExpMatch r;
        r.FirstIndex = static_cast<int>(m.capturedStart());
        r.Length = static_cast<int>(m.capturedLength());
        r.Value = m.captured(0);
        for (int g = 1; g <= re->captureCount(); ++g) r.SubMatches << m.captured(g);
        out.push_back(std::move(r));
        if (!Global) return out;
    }
    if (searchGaveUp(Pattern, IgnoreCase, text, resumeAt, error)) out.clear();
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
        if (!Global) return out + text.mid(last);
    }
    if (searchGaveUp(Pattern, IgnoreCase, text, last, error)) return text;
    out += text.mid(last);
    return out;
}

}  // namespace vel
