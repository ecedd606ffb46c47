// Arithmetic: a tokeniser that keeps function calls, array elements and quoted
// text as single operands, a conversion to postfix with left-associative
// operators, and a stack evaluation. Each distinct expression text is converted
// once per run.
#include <cmath>

#include "core/engine.h"

namespace vel {

namespace {

// Maps full-width and other operator signs to ASCII so later steps test one form: '×' and '＊' both
// become '*', and '￥' becomes the integer-division sign '\'; anything else passes unchanged.
char16_t normaliseOperator(QChar c) {
    switch (c.unicode()) {
        case u'＋':
            return u'+';
        case u'－':
            return u'-';
        case u'＊':
        case u'×':
            return u'*';
        case u'／':
        case u'÷':
            return u'/';
        case u'＾':
            return u'^';
        case u'（':
            return u'(';
        case u'）':
            return u')';
        case u'￥':
            return u'\\';
        case u'％':
            return u'%';
        default:
            return c.unicode();
    }
}

bool isOperatorChar(char16_t c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'%' ||
           c == u'\\' || c == u'(' || c == u')';
}

int priority(const QString& t) {
    if (t.size() != 1) return 4;
    switch (t[0].unicode()) {
        case u'+':
        case u'-':
            return 1;
        case u'*':
        case u'/':
        case u'\\':
        case u'%':
            return 2;
        case u'^':
            return 3;
        default:
            return 4;
    }
}

// Splits an expression into operand and operator tokens.
QStringList tokenise(const QString& text) {
    QStringList tokens;
    QString cur;
    // Set after a blank, so 'f(1)' makes the bracket part of f while 'f (1)' starts a grouping
    // bracket.
    bool lastWasBlank = false;
    auto flush = [&] {
        if (!cur.isEmpty()) tokens << cur;
        cur.clear();
    };
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar raw = text[i];
        // Nesting is counted, so 「a「b」c」 stays one operand; the quote joins what is already in
        // cur, and an unclosed one takes the rest of the text.
        if (raw == u'「') {
            // Quoted text stays one operand, operators and brackets included.
            int depth = 0;
            for (; i < n; ++i) {
                cur += text[i];
                if (text[i] == u'「') ++depth;
                if (text[i] == u'」' && --depth == 0) break;
            }
            lastWasBlank = false;
            continue;
        }
        const char16_t c = normaliseOperator(raw);
        if (raw == u' ' || raw == QChar(0x3000)) {
            flush();
            lastWasBlank = true;
            continue;
        }
        // Everything up to the matching bracket joins the operand, with brackets written
        // full-width, so 'f(1+2)' becomes the single operand 'f（1+2）'; brackets inside quotes are
        // copied as typed and not counted.
        if (c == u'(' && !cur.isEmpty() && !lastWasBlank) {
            // An argument bracket: a function call or array element.
            cur += u'（';
            int depth = 1;
            int quote = 0;
            for (++i; i < n && depth > 0; ++i) {
                const QChar ch = text[i];
                if (ch == u'「') ++quote;
                if (ch == u'」' && quote > 0) --quote;
                if (quote == 0 && (ch == u'(' || ch == u'（')) {
                    ++depth;
                    cur += u'（';
                } else if (quote == 0 && (ch == u')' || ch == u'）')) {
                    --depth;
                    cur += u'）';
                } else {
                    cur += ch;
                }
            }
            // The inner loop stops one past the closing bracket; stepping back lets the outer ++i
            // land there.
            --i;
            lastWasBlank = false;
            continue;
        }
        if (!isOperatorChar(c)) {
            cur += raw;
            lastWasBlank = false;
            continue;
        }
        flush();
        lastWasBlank = false;
        const bool afterOperator =
            tokens.isEmpty() ||
            (tokens.back().size() == 1 && isOperatorChar(tokens.back()[0].unicode()) &&
             tokens.back()[0] != u')');
        // A minus that opens the text or follows an operator other than ')' is unary and becomes
        // -1 *: '3*-2' tokenises to 3 * -1 * 2, and -2^2 gives -4 since ^ binds tighter.
        if (c == u'-' && afterOperator) {
            tokens << QStringLiteral("-1") << QStringLiteral("*");
            continue;
        }
        tokens << QString(QChar(c));
    }
    flush();
    return tokens;
}

}  // namespace

std::vector<ArithToken> Engine::compileArithmetic(const QString& text) {
    QStringList t = tokenise(text);
    QStringList out;
    // Moves every earlier pending token of at least minPriority to the output, scanning back to
    // the nearest '('; moved tokens are cleared in t so they are not moved twice.
    auto moveBack = [&](int k, int minPriority) {
        for (int j = k - 1; j >= 0; --j) {
            if (t[j].isEmpty()) continue;
            if (t[j] == QStringLiteral("(")) break;
            if (priority(t[j]) >= minPriority) {
                out << t[j];
                t[j].clear();
            }
        }
    };
    // Moving earlier tokens as each new one arrives gives left association: 1+2*3 becomes 1 2 3 *
    // +, and 1-2-3 becomes 1 2 - 3 -, which is -4.
    for (int k = 1; k < t.size(); ++k) {
        if (t[k] == QStringLiteral(")")) {
            t[k].clear();
            int j = k - 1;
            for (; j >= 0; --j) {
                if (t[j].isEmpty()) continue;
                if (t[j] == QStringLiteral("(")) break;
                out << t[j];
                t[j].clear();
            }
            // An unmatched ')' flushes everything pending and leaves j at -1.
            if (j >= 0) t[j].clear();
        } else if (t[k] != QStringLiteral("(")) {
            moveBack(k, priority(t[k]));
        }
    }
    // What remains goes out from the end backwards, latest and tightest operators first; leftover
    // '(' are dropped.
    for (int j = t.size() - 1; j >= 0; --j)
        if (!t[j].isEmpty() && t[j] != QStringLiteral("(") && t[j] != QStringLiteral(")"))
            out << t[j];

    std::vector<ArithToken> tokens;
    tokens.reserve(out.size());
    for (const QString& s : out) {
        ArithToken tok;
        tok.text = s;
        // Operators keep their sign and numeric literals their value; anything else, such as a
        // variable or call, is left to evaluateValue on each evaluation.
        if (s.size() == 1 && isOperatorChar(s[0].unicode())) {
            tok.op = s[0].unicode();
        } else if (auto v = parseNumber(s)) {
            tok.number = true;
            tok.value = *v;
        }
        tokens.push_back(std::move(tok));
    }
    return tokens;
}

double Engine::evaluateArithmetic(const QString& text) {
    auto it = expressionCache_.constFind(text);
    if (it == expressionCache_.constEnd()) {
        std::vector<ArithToken> tokens = compileArithmetic(text);
        // A text of one token or none is evaluated at once and not cached: "" gives 0, a lone
        // operator 0, a lone number its value.
        if (tokens.size() <= 1) {
            if (tokens.empty()) return 0;
            const ArithToken& only = tokens.front();
            return only.number ? only.value : (only.op ? 0 : toNumber(evaluateValue(only.text)));
        }
        it = expressionCache_.insert(text, std::move(tokens));
    }
    // Copy: evaluating operands may run procedures that evaluate other expressions.
    const std::vector<ArithToken> tokens = *it;
    std::vector<double> stack;
    stack.reserve(tokens.size());
    for (const ArithToken& tok : tokens) {
        if (tok.number) {
            stack.push_back(tok.value);
            continue;
        }
        if (!tok.op) {
            stack.push_back(toNumber(evaluateValue(tok.text)));
            continue;
        }
        // An operator lacking two operands ends with the bottom of the stack: "*3" compiles to 3 *
        // and returns 3.
        if (stack.size() < 2) return stack.empty() ? 0 : stack.front();
        const double right = stack.back();
        stack.pop_back();
        double& left = stack.back();
        double r = left;
        switch (tok.op) {
            case u'+':
                r = left + right;
                break;
            case u'-':
                r = left - right;
                break;
            case u'*':
                r = left * right;
                break;
            case u'/':
                if (right != 0) r = left / right;
                break;
            case u'^':
                r = std::pow(left, right);
                break;
            case u'%': {
                const qint64 a = toInt32(left), b = toInt32(right);
                if (b != 0) r = static_cast<double>(a % b);
                break;
            }
            case u'\\': {
                const qint64 a = toInt32(left), b = toInt32(right);
                if (b != 0) r = static_cast<double>(a / b);
                break;
            }
        }
        // A non-finite result is discarded and left stays: (-8)^0.5 leaves -8.
        if (std::isfinite(r)) left = r;
    }
    // Leftover operands are ignored: "1 2" compiles to 1 2 with no operator and returns 1.
    return stack.empty() ? 0 : stack.front();
}

}  // namespace vel
