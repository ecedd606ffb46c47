// Value expressions: quoted text, numbers, joining with "＆", templates with
// embedded expressions, arithmetic, variables and array elements, built-in
// functions, named constants, object properties and procedures as functions.
// Each text is analysed once (compileExpression); evaluate then only walks the
// tree it made.
#include "core/expression.h"

#include <array>
#include <cmath>

#include "core/engine.h"

namespace vel {

namespace {

const QString kArithOps = QStringLiteral("＋－＊×／÷＾％￥+-*/^%\\");

bool isArithmetic(const QString& raw) {
    const QString text = stripEnclosing(raw, u'（', u'）');
    const int last = text.size() - 1;
    for (int i = 0; i < last; ++i) {
        if (!kArithOps.contains(text[i])) continue;
        if (!isInsideBrackets(text, i + 1, QStringLiteral("「（"), QStringLiteral("」）")))
            return true;
    }
    return false;
}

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

// A minus sign with no left operand: a token of its own that no text can
// spell, so that a name is never read as it.
constexpr char16_t kNegate = u'\uFDD0';

// A sign binds tighter than the other operators except "^": 8／-2＊2 is -8,
// -2＾2 is -4.
int priority(const QString& t) {
    if (t.size() != 1) return 40;
    switch (t[0].unicode()) {
        case u'+':
        case u'-':
            return 10;
        case u'*':
        case u'/':
        case u'\\':
        case u'%':
            return 20;
        case kNegate:
            return 25;
        case u'^':
            return 30;
        default:
            return 40;
    }
}

// Splits an expression into operand and operator tokens. Quoted text and a
// bracket right after a name (a call or an array element) stay one operand.
QStringList tokenise(const QString& text, bool* unclosed) {
    QStringList tokens;
    QString cur;
    bool lastWasBlank = false;
    auto flush = [&] {
        if (!cur.isEmpty()) tokens << cur;
        cur.clear();
    };
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar raw = text[i];
        if (raw == u'「') {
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
        if (c == u'(' && !cur.isEmpty() && !lastWasBlank) {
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
            if (depth > 0) *unclosed = true;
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
            (tokens.back().size() == 1 &&
             (isOperatorChar(tokens.back()[0].unicode()) || tokens.back()[0] == kNegate) &&
             tokens.back()[0] != u')');
        if (c == u'-' && afterOperator) {
            tokens << QString(QChar(kNegate));
            continue;
        }
        tokens << QString(QChar(c));
    }
    flush();
    return tokens;
}

// Postfix order with left-associative operators of the usual priorities.
QStringList toPostfix(QStringList t) {
    QStringList out;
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
            if (j >= 0) t[j].clear();
        } else if (t[k] != QStringLiteral("(") && t[k] != QString(QChar(kNegate))) {
            // A sign stands before its operand: it moves nothing out yet.
            moveBack(k, priority(t[k]));
        }
    }
    for (int j = t.size() - 1; j >= 0; --j)
        if (!t[j].isEmpty() && t[j] != QStringLiteral("(") && t[j] != QStringLiteral(")"))
            out << t[j];
    return out;
}

ExprPtr textConstant(QString text) {
    auto x = std::make_shared<Expr>();
    x->kind = Expr::Text;
    const auto number = parseNumber(text);
    x->constant = number ? Value(std::move(text), *number) : Value(std::move(text));
    return x;
}

ExprPtr compileTemplate(Engine& e, const QString& text, bool quoted) {
    auto x = std::make_shared<Expr>();
    x->kind = Expr::Template;
    x->quoted = quoted;
    int from = 0;
    while (true) {
        const int open = text.indexOf(u'［', from);
        if (open < 0) break;
        const int close = text.indexOf(u'］', open + 1);
        if (close < 0) break;
        const QString inner = text.mid(open + 1, close - open - 1);
        x->pieces.push_back(text.mid(from, open - from));
        x->pieces.push_back(inner);
        x->inner.push_back(compileExpression(e, inner));
        from = close + 1;
    }
    x->pieces.push_back(text.mid(from));
    return x;
}

ExprPtr compileName(Engine& e, const QString& original) {
    auto x = std::make_shared<Expr>();
    x->kind = Expr::Name;
    NameRef& r = x->ref;
    QString text = stripEnclosing(original, u'（', u'）');
    text = stripEnclosing(text, u'(', u')');
    r.text = text;
    r.name = text;
    int open = text.indexOf(u'（');
    if (open <= 0) open = text.indexOf(u'(');
    if (open > 0 && (text.endsWith(u'）') || text.endsWith(u')'))) {
        r.name = text.left(open);
        r.argument = text.mid(open + 1, text.size() - open - 2);
        r.hasArgument = true;
    }
    if (!r.name.isEmpty()) r.variableId = e.variableId(r.name);
    if (!r.hasArgument) x->plainVariable = r.variableId;
    return x;
}

double applyOperator(char16_t op, double left, double right) {
    switch (op) {
        case u'+':
            return left + right;
        case u'-':
            return left - right;
        case u'*':
            return left * right;
        case u'/':
            return right != 0 ? left / right : left;
        case u'^':
            return std::pow(left, right);
        case u'%':
        case u'\\': {
            // Whole-number remainder and quotient of the rounded operands, in
            // the language's own numbers (no 32-bit clamping).
            if (op == u'%' && std::fabs(left) < 0x1p53 && std::fabs(right) < 0x1p53) {
                // Operands that are whole numbers already (most are) need no
                // rounding, which is a call.
                const auto a = static_cast<qint64>(left), b = static_cast<qint64>(right);
                if (b != 0 && static_cast<double>(a) == left && static_cast<double>(b) == right) {
                    const double r = static_cast<double>(a % b);
                    return r == 0 ? std::copysign(0.0, left) : r;
                }
            }
            const double a = std::nearbyint(left), b = std::nearbyint(right);
            if (b == 0) return left;
            if (op == u'%' && std::fabs(a) < 0x1p53 && std::fabs(b) < 0x1p53) {
                // Exact whole numbers: the integer remainder is fmod's result,
                // at a fraction of its cost (fmod's -0 kept for a negative a).
                const double r =
                    static_cast<double>(static_cast<qint64>(a) % static_cast<qint64>(b));
                return r == 0 ? std::copysign(0.0, a) : r;
            }
            return op == u'%' ? std::fmod(a, b) : std::trunc(a / b);
        }
    }
    return left;
}

// The operand stack lives in `stack`, which has room for every step: the
// stack never holds more values than there are steps. Run quietly, it stops
// (false) at the first operand that is neither a constant nor an existing
// plain variable, before anything has been run.
template <bool Quiet>
bool runSteps(Engine& e, const std::vector<ArithStep>& steps, double* stack, double* out) {
    double* top = stack;  // one past the last value
    for (const ArithStep& s : steps) {
        if (s.constant) {
            *top++ = s.value;
            continue;
        }
        if (!s.op) {
            // A plain variable is read where it stands, not copied.
            const Expr& o = *s.operand;
            if (const Value* v = e.valueInPlace(o)) {
                *top++ = v->number();
                continue;
            }
            if constexpr (Quiet) return false;
            *top++ = evaluate(e, o).number();
            continue;
        }
        if (s.op == kNegate) {
            if (top == stack) {
                *out = 0;
                return true;
            }
            top[-1] = -top[-1];
            continue;
        }
        if (top - stack < 2) {
            *out = top == stack ? 0 : stack[0];
            return true;
        }
        const double right = *--top;
        double& left = top[-1];
        // Adding and subtracting, the most frequent by far, without a call.
        const double r = s.op == u'+'   ? left + right
                         : s.op == u'-' ? left - right
                                        : applyOperator(s.op, left, right);
        if (std::isfinite(r)) left = r;
    }
    *out = top == stack ? 0 : stack[0];
    return true;
}

// Most expressions are a few steps: their stack is a plain array, with no
// set-up or clean-up of a container per evaluation.
constexpr std::size_t kSmallSteps = 16;

double evaluateSteps(Engine& e, const std::vector<ArithStep>& steps) {
    double result = 0;
    if (steps.size() <= kSmallSteps) {
        double stack[kSmallSteps];
        runSteps<false>(e, steps, stack, &result);
        return result;
    }
    std::vector<double> stack(steps.size());
    runSteps<false>(e, steps, stack.data(), &result);
    return result;
}

}  // namespace

static ExprPtr malformed(const QString& text) {
    auto x = std::make_shared<Expr>();
    x->kind = Expr::Malformed;
    x->constant = Value(text);
    return x;
}

ExprPtr compileArithmeticOnly(Engine& e, const QString& text) {
    bool unclosed = false;
    const QStringList tokens = tokenise(text, &unclosed);
    // A call or element whose bracket never closes would be read again as
    // the same text: it is reported when it runs.
    if (unclosed) return malformed(text);
    auto x = std::make_shared<Expr>();
    x->kind = Expr::Arithmetic;
    for (const QString& s : toPostfix(tokens)) {
        ArithStep step;
        if (s.size() == 1 && s[0] == kNegate) {
            step.op = kNegate;
        } else if (s.size() == 1 && isOperatorChar(s[0].unicode())) {
            step.op = s[0].unicode();
            // Brackets left over from an unbalanced text are no operators.
            if (step.op == u'(' || step.op == u')') step.op = u'+';
        } else if (auto v = parseNumber(s)) {
            step.constant = true;
            step.value = *v;
        } else {
            step.operand = compileExpression(e, s);
        }
        x->steps.push_back(std::move(step));
    }
    const std::vector<ArithStep>& st = x->steps;
    if (st.size() == 3 && (st[2].op == u'+' || st[2].op == u'-') && !st[0].op && !st[1].op) {
        x->quiet = Expr::Quiet::AddSub;
        x->addSubtracts = st[2].op == u'-';
        x->addDirect = true;
        for (int k = 0; k < 2; ++k) {
            if (st[k].constant)
                x->addNumber[k] = st[k].value;
            else if (st[k].operand && st[k].operand->plainVariable >= 0)
                x->addVariable[k] = st[k].operand->plainVariable;
            else
                x->addDirect = false;
        }
        x->addVariableNumber = x->addDirect && x->addVariable[0] >= 0 && x->addVariable[1] < 0;
        x->addConstant = x->addSubtracts ? -x->addNumber[1] : x->addNumber[1];
    } else if (st.size() <= kSmallSteps)
        x->quiet = Expr::Quiet::Stack;
    return x;
}

namespace {

// «a＆b＆c»: the text is cut at its first "＆" outside brackets, and the rest
// again at its own first one. Brackets are counted in each rest as a text of
// its own; prefix counts over the whole text answer that for every rest in
// constant time, so a line of many joins is read in linear time.
std::vector<QString> joinedParts(const QString& text) {
    std::vector<QString> parts;
    if (text.indexOf(u'＆') < 0) return parts;
    const QString open = QStringLiteral("（(「"), close = QStringLiteral("）)」");
    const int n = static_cast<int>(text.size());
    std::vector<std::array<int, 6>> prefix(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i];
        for (int k = 0; k < 3; ++k) {
            if (text[i] == open[k]) ++prefix[i + 1][k];
            if (text[i] == close[k]) ++prefix[i + 1][3 + k];
        }
    }
    auto insideRest = [&](int start, int pos) {  // pos: 0-based index in text
        for (int k = 0; k < 3; ++k) {
            const int opens = prefix[n][k] - prefix[start][k];
            const int closes = prefix[n][3 + k] - prefix[start][3 + k];
            if (opens == 0 || opens != closes) continue;
            if (prefix[pos][k] - prefix[start][k] != prefix[pos][3 + k] - prefix[start][3 + k])
                return true;
        }
        return false;
    };
    int start = 0;
    while (true) {
        const int amp = static_cast<int>(text.indexOf(u'＆', start));
        if (amp < 0 || insideRest(start, amp)) break;
        parts.push_back(text.mid(start, amp - start));
        start = amp + 1;
    }
    if (!parts.empty()) parts.push_back(text.mid(start));
    return parts;
}

// Nesting deeper than this (brackets in brackets, calls in calls) is reported
// instead of read: the reading would exhaust the stack.
constexpr int kMaxExpressionDepth = 2000;

}  // namespace

ExprPtr compileExpression(Engine& e, const QString& raw) {
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(e.expressionDepth);
    const QString text = trimBlanks(raw);
    if (text.isEmpty() || isNumeric(text)) return textConstant(text);
    if (e.expressionDepth > kMaxExpressionDepth) return malformed(text);

    const std::vector<QString> parts = joinedParts(text);
    if (!parts.empty()) {
        auto x = std::make_shared<Expr>();
        x->kind = Expr::Concat;
        for (const QString& p : parts) x->inner.push_back(compileExpression(e, p));
        return x;
    }

    const bool quoted = isQuoted(text);
    if (const int sq = text.indexOf(u'［'); sq >= 0) {
        if (quoted || !isInsideBrackets(text, sq + 1, QStringLiteral("（("), QStringLiteral("）)")))
            return compileTemplate(e, text, quoted);
    }
    if (quoted) return textConstant(text.mid(1, text.size() - 2));
    if (isArithmetic(text)) return compileArithmeticOnly(e, text);
    return compileName(e, text);
}

namespace {

// The kinds that build a text or call out: kept out of line, so that the
// common kinds below run without their locals' set-up and clean-up.
[[gnu::noinline]] Value evaluateComposite(Engine& e, const Expr& x) {
    switch (x.kind) {
        case Expr::Concat: {
            QString joined;
            for (const ExprPtr& part : x.inner) {
                const Value v = evaluate(e, *part);
                if (joined.size() + v.text().size() > kMaxTextLength) {
                    e.reportError(31, kStyleWarning, QStringLiteral("＆"));
                    return Value();
                }
                if (joined.isEmpty())
                    joined = v.text();
                else
                    joined += v.text();
            }
            return Value(std::move(joined));
        }
        case Expr::Malformed:
            e.reportError(23, kStyleWarning, x.constant.text());
            return Value();
        case Expr::Template: {
            QString result = x.pieces[0];
            for (std::size_t k = 0; k < x.inner.size(); ++k) {
                const Value v = evaluate(e, *x.inner[k]);
                // A name that stands for nothing comes back as itself: it
                // leaves the template empty there.
                if (v.text() != x.pieces[2 * k + 1]) result += v.text();
                result += x.pieces[2 * k + 2];
            }
            if (x.quoted) result = result.mid(1, result.size() - 2);
            return Value(std::move(result));
        }
        case Expr::Name:
            return Value(e.evaluateNameRef(x.ref));
        default:
            return Value();
    }
}

}  // namespace

Value evaluate(Engine& e, const Expr& x) {
    if (const Value* v = e.valueInPlace(x)) return *v;
    if (x.kind == Expr::Arithmetic) return Value(evaluateSteps(e, x.steps));
    return evaluateComposite(e, x);
}

namespace {

// Out of line: its stack would cost every quiet evaluation its set-up.
[[gnu::noinline]] bool stepsQuietly(Engine& e, const Expr& x, Value* out) {
    double stack[kSmallSteps];
    double number = 0;
    if (!runSteps<true>(e, x.steps, stack, &number)) return false;
    out->setNumber(number);
    return true;
}

}  // namespace

bool evaluateQuietly(Engine& e, const Expr& x, Value* out) {
    if (const Value* v = e.valueInPlace(x)) {
        *out = *v;
        return true;
    }
    if (x.quiet == Expr::Quiet::No) return false;
    const ArithStep* s = x.steps.data();
    if (x.quiet == Expr::Quiet::AddSub) {
        // «a＋b», «n－1»: the most frequent arithmetic, without the stack.
        auto operand = [&e](const ArithStep& step, double* number) {
            if (step.constant) {
                *number = step.value;
                return true;
            }
            const Value* v = e.valueInPlace(*step.operand);
            if (!v) return false;
            *number = v->number();
            return true;
        };
        double left, right;
        if (!operand(s[0], &left) || !operand(s[1], &right)) return false;
        const double r = s[2].op == u'+' ? left + right : left - right;
        out->setNumber(std::isfinite(r) ? r : left);
        return true;
    }
    return stepsQuietly(e, x, out);
}

bool mentionsVariable(const Expr& x, int id) {
    if (x.plainVariable == id || (x.kind == Expr::Name && x.ref.variableId == id)) return true;
    for (const ExprPtr& part : x.inner)
        if (part && mentionsVariable(*part, id)) return true;
    for (const ArithStep& step : x.steps)
        if (step.operand && mentionsVariable(*step.operand, id)) return true;
    return false;
}

}  // namespace vel
