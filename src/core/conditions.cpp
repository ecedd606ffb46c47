// Conditions: the grammar of a condition, its evaluation, and the split of a
// "もし" line into its condition and statements. The walker runs the blocks.
#include "core/conditions.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/kana.h"
#include "core/regexp.h"

namespace vel {

namespace {

// The ideographic space, U+3000.
const QChar kWideSpace(0x3000);

bool isSeparator(QChar c) {
    return c == kWideSpace || c == u' ' || c == u'、';
}

// The text after `pos` (0-based index just past a word) without one separator.
QString afterSeparator(const QString& text, int pos) {
    // At most one separator is skipped before the rest is trimmed.
    if (pos < text.size() && isSeparator(text[pos])) ++pos;
    return trimBlanks(text.mid(pos));
}

// A path without "*" or "?" must name an existing regular file, and a hidden file counts only when
// anyAttributes is set. A pattern with wildcards is matched against the names in its directory,
// and hidden and system files are listed only when anyAttributes is set.
bool fileExists(const QString& pattern, bool anyAttributes) {
    const QString path = normalisePath(pattern);
    const QFileInfo info(path);
    QDir dir = info.dir();
    QDir::Filters filters = QDir::Files;
    if (anyAttributes) filters |= QDir::Hidden | QDir::System;
    if (!path.contains(u'*') && !path.contains(u'?')) {
        if (!info.exists() || !info.isFile()) return false;
        return anyAttributes || !info.isHidden();
    }
    return !dir.entryList({info.fileName()}, filters).isEmpty();
}

bool folderExists(const QString& path) {
    QString p = normalisePath(path);
    // The path is tested as a directory with one trailing "/".
    if (!p.endsWith(u'/')) p += u'/';
    return QFileInfo(p).isDir();
}

// The first occurrence of `what` that is not inside quoted text or brackets:
// «「ひらがな」が "ひらがな"» must split at the second "が", not inside the quote.
int indexOutsideQuotes(const QString& text, const QString& what) {
    int from = 0;
    while (true) {
        const int p = text.indexOf(what, from);
        if (p < 0) return -1;
        // A hit inside 「」 or （） is passed over, and the search resumes one character after it.
        if (!isInsideBrackets(text, p + 1, QStringLiteral("「（"), QStringLiteral("」）")))
            return p;
        from = p + 1;
    }
}

// Finds the first operator of a condition: returns its mode and sets the
// position and length; -1 when there is none.
int findOperator(const QString& text, int* pos, int* len) {
    QString t = text;
    // Half-width operators read like their full-width forms.
    t.replace(u'>', u'＞');
    t.replace(u'<', u'＜');
    t.replace(u'=', u'＝');
    struct Op {
        const char16_t* text;
        int mode;
    };
    // The operators are tried in table order over the whole text, so the two-character forms win
    // over their one-character parts. Order in the table beats position in the text: in "a＝b＞c"
    // the "＞" is found before "＝" is tried.
    static const Op ops[] = {{u"＞＝", kAtLeast}, {u"＜＝", kAtMost}, {u"＜＞", kNotEqual},
                             {u"＞", kGreater},   {u"＜", kLess},     {u"＝", kEqual}};
    for (const Op& op : ops) {
        const QString s = QString::fromUtf16(op.text);
        const int p = indexOutsideQuotes(t, s);
        if (p >= 0) {
            *pos = p;
            *len = s.size();
            return op.mode;
        }
    }
    return -1;
}

ConditionForm splitCondition(int mode, const QString& condition) {
    ConditionForm f;
    int pos = 0, len = 0;
    // Only kAsWritten, which equals kEqual, searches for an operator. A mode given by a comparison
    // word keeps len at 0 and so splits at a subject marker.
    if (mode == kAsWritten) {
        const int found = findOperator(condition, &pos, &len);
        if (found >= 0)
            mode = found;
        else
            len = 0;
    }
    if (len == 0) {
        // The subject marker that stands first: "または" holds "は" too, so
        // the order of the markers must not decide.
        const QString markers[] = {QStringLiteral("は　"), QStringLiteral("は "),
                                   QStringLiteral("は、"), QStringLiteral("が")};
        pos = -1;
        for (const QString& m : markers) {
            const int p = indexOutsideQuotes(condition, m);
            if (p >= 0 && (pos < 0 || p < pos)) {
                pos = p;
                len = m.size();
            }
        }
        if (pos < 0) return f;
        // One separator after the marker belongs to the marker.
        if (pos + len < condition.size() && isSeparator(condition[pos + len])) ++len;
    }
    f.valid = true;
    f.left = condition.left(pos);
    const QString rightRaw = trimBlanks(condition.mid(pos + len));
    // A right side wrapped in double quotes is a type test; its inner word chooses the mode.
    f.typeTest = rightRaw.size() >= 2 && rightRaw.startsWith(u'"') && rightRaw.endsWith(u'"');
    if (f.typeTest) {
        const QString word = rightRaw.mid(1, rightRaw.size() - 2);
        static const QHash<QString, int> kTypeTests = {{QStringLiteral("存在する"), kExists},
                                                       {QStringLiteral("ファイル"), kFileExists},
                                                       {QStringLiteral("フォルダ"), kFolderExists},
                                                       {QStringLiteral("大文字"), kIsUpper},
                                                       {QStringLiteral("小文字"), kIsLower},
                                                       {QStringLiteral("ひらがな"), kIsHiragana},
                                                       {QStringLiteral("カタカナ"), kIsKatakana},
                                                       {QStringLiteral("半角"), kIsHalfWidth},
                                                       {QStringLiteral("全角"), kIsFullWidth},
                                                       {QStringLiteral("数字"), kIsNumber},
                                                       {QStringLiteral("文字"), kIsText},
                                                       {QStringLiteral("オブジェクト"), kIsObject}};
        // Any other quoted word is a regular expression.
        mode = kTypeTests.value(word, kMatches);
    }
    f.right = f.typeTest ? rightRaw.mid(1, rightRaw.size() - 2) : rightRaw;
    QString spaced = rightRaw;
    spaced.replace(u' ', kWideSpace);
    if (int k = spaced.indexOf(QStringLiteral("　から　")); k >= 0) {
        mode = kRange;
        f.lower = rightRaw.left(k);
        f.upper = rightRaw.mid(k + 4);
    } else if (int m = spaced.indexOf(QStringLiteral("　または　")); m >= 0) {
        mode = kAlternatives;
        f.lower = rightRaw.left(m);
        f.upper = rightRaw.mid(m + 5);
    }
    f.mode = mode;
    return f;
}

// A side of a comparison as a number: a computed number, the empty text (0) or
// a text that reads as a number.
bool comparable(const Value& v, double* out) {
    if (v.isNumber()) {
        *out = v.number();
        return true;
    }
    if (v.text().isEmpty()) {
        *out = 0;
        return true;
    }
    if (auto n = parseNumber(v.text())) {
        *out = *n;
        return true;
    }
    return false;
}

// Equality of two sides: the same text, or two numbers that the language writes
// the same way.
bool sameValue(const Value& a, const Value& b) {
    // Two texts that are equal as texts are equal without any reading as numbers.
    if (!a.isNumber() && !b.isNumber() && a.text() == b.text()) return true;
    double x = 0, y = 0;
    // When a side does not read as a number, only the texts decide: "abc" and "ABC" differ.
    if (!comparable(a, &x) || !comparable(b, &y)) return a.text() == b.text();
    if (x == y) return true;
    // Numbers further apart than the last of 15 digits are never written alike.
    const double scale = std::max(std::fabs(x), std::fabs(y));
    // Close values, such as 0.1+0.2 and 0.3, fall within 1e-13 of their size and are then compared
    // by their formatNumber texts.
    if (std::isfinite(scale) && std::fabs(x - y) > scale * 1e-13) return false;
    return formatNumber(x) == formatNumber(y);
}

// The comparisons of modes up to kAtMost.
bool compareValues(int mode, const Value& leftValue, const Value& rightValue) {
    double x = 0, y = 0;
    switch (mode) {
        case kEqual:
            return sameValue(leftValue, rightValue);
        case kNotEqual:
            return !sameValue(leftValue, rightValue);
        default:
            break;
    }
    // For an ordering, a side that does not read as a number makes the comparison false.
    if (leftValue.isNumber() && rightValue.isNumber()) {
        // Both numbers already: nothing to read from a text.
        x = leftValue.number();
        y = rightValue.number();
    } else if (!comparable(leftValue, &x) || !comparable(rightValue, &y)) {
        return false;
    }
    return orderedNumbers(mode, x, y);
}

}  // namespace

bool conditionInPlace(Engine& e, const ConditionForm& form, bool* held) {
    // Range, alternative and type tests are left to evaluateConditionForm. A side that
    // valueInPlace cannot give returns false with held unset.
    if (!form.valid || form.mode > kAtMost) return false;
    const Value* left = e.valueInPlace(*form.leftExpr);
    if (!left) return false;
    const Value* right = e.valueInPlace(*form.rightExpr);
    if (!right) return false;
    // Equality still goes through compareValues, so that two numbers equal to 15 digits count as
    // equal.
    if (form.mode >= kGreater && left->isNumber() && right->isNumber()) {
        // Two numbers ordered, the most frequent test of a loop or a recursion.
        *held = orderedNumbers(form.mode, left->number(), right->number());
        return true;
    }
    *held = compareValues(form.mode, *left, *right);
    return true;
}

ConditionPtr conditionFormOf(Engine& e, int mode, const QString& condition) {
    // The key joins the mode and the text, so the same text under two modes is cached twice. Once
    // the cache holds more than 20000 entries it is emptied whole.
    const QString key = QString::number(mode) + u':' + condition;
    auto it = e.conditionForms.constFind(key);
    if (it != e.conditionForms.constEnd()) return *it;
    if (e.conditionForms.size() > 20000) e.conditionForms.clear();
    // Invalid forms are cached too; each evaluation of one reports it again.
    auto form = std::make_shared<ConditionForm>(splitCondition(mode, condition));
    if (form->valid) {
        form->leftExpr = compileExpression(e, form->left);
        if (form->mode == kRange || form->mode == kAlternatives) {
            form->lowerExpr = compileExpression(e, form->lower);
            form->upperExpr = compileExpression(e, form->upper);
        } else if (!form->typeTest) {
            form->rightExpr = compileExpression(e, form->right);
            const Expr& right = *form->rightExpr;
            // Only equality and ordering modes qualify, and only when the left side is a plain
            // variable and the right a number written in the text. Every other form keeps
            // comparedVariable at −1.
            if (form->mode >= kEqual && form->mode <= kAtMost &&
                form->leftExpr->plainVariable >= 0 && right.kind == Expr::Text &&
                right.constant.isNumber()) {
                form->comparedVariable = form->leftExpr->plainVariable;
                form->comparedBound = right.constant.number();
            }
        }
    }
    e.conditionForms.insert(key, form);
    return form;
}

bool evaluateCondition(Engine& e, int requestedMode, const QString& condition) {
    const ConditionPtr form = conditionFormOf(e, requestedMode, condition);
    return evaluateConditionForm(e, *form);
}

bool evaluateConditionForm(Engine& e, const ConditionForm& form) {
    if (!form.valid) {
        e.reportError(3, kStyleWarning);
        return false;
    }
    const int mode = form.mode;
    // comparedInPlace is tried before any evaluation.
    if (bool held; e.comparedInPlace(form, &held)) return held;
    if (mode <= kAtMost) {
        // A constant or an existing variable is compared where it stands;
        // anything else is evaluated into a value of its own.
        Value leftHeld, rightHeld;
        const Value* left = e.valueInPlace(*form.leftExpr);
        if (!left) {
            leftHeld = evaluate(e, *form.leftExpr);
            left = &leftHeld;
        }
        const Value* right = e.valueInPlace(*form.rightExpr);
        if (!right) {
            // Evaluating may run a procedure that changes the left variable:
            // the comparison sees it as it was before.
            if (left != &leftHeld) {
                leftHeld = *left;
                left = &leftHeld;
            }
            rightHeld = evaluate(e, *form.rightExpr);
            right = &rightHeld;
        }
        return compareValues(mode, *left, *right);
    }
    const Value leftValue = evaluate(e, *form.leftExpr);
    // Both bounds must read as numbers, and the bounds are inclusive: "5 から 10" holds for 5 and
    // for 10.
    if (mode == kRange) {
        const Value lower = evaluate(e, *form.lowerExpr), upper = evaluate(e, *form.upperExpr);
        double lo = 0, hi = 0;
        if (lower.isNumber()) {
            lo = lower.number();
        } else if (auto n = parseNumber(lower.text())) {
            lo = *n;
        } else {
            return false;
        }
        if (upper.isNumber()) {
            hi = upper.number();
        } else if (auto n = parseNumber(upper.text())) {
            hi = *n;
        } else {
            return false;
        }
        const double v = leftValue.number();
        return lo <= v && v <= hi;
    }
    if (mode == kAlternatives) {
        // The texts must match exactly, and the upper alternative is evaluated only when the lower
        // one fails.
        const QString& left = leftValue.text();
        return left == evaluate(e, *form.lowerExpr).text() ||
               left == evaluate(e, *form.upperExpr).text();
    }
    const QString left = leftValue.text();
    const QString& right = form.right;
    switch (mode) {
        case kExists:
            return fileExists(left, false);
        case kFileExists:
            return fileExists(left, true);
        case kFolderExists:
            return folderExists(left);
        case kIsUpper:
            // For upper and lower case, the text must be unchanged by the case change, and
            // toFullWidth must change it. For hiragana and katakana, both conversions must leave
            // the text as it is.
            return !left.isEmpty() && !isNumeric(left) && left.toUpper() == left &&
                   toFullWidth(left) != left;
        case kIsLower:
            return !left.isEmpty() && !isNumeric(left) && left.toLower() == left &&
                   toFullWidth(left) != left;
        case kIsHiragana:
            return !left.isEmpty() && !isNumeric(left) && toHiragana(left) == left &&
                   toFullWidth(left) == left;
        case kIsKatakana:
            return !left.isEmpty() && !isNumeric(left) && toKatakana(left) == left &&
                   toFullWidth(left) == left;
        case kIsHalfWidth:
            return !left.isEmpty() && toHalfWidth(left) == left;
        case kIsFullWidth:
            return !left.isEmpty() && toFullWidth(left) == left;
        case kIsNumber:
            return !left.isEmpty() && isNumeric(left);
        case kIsText:
            // This is the only test here without an explicit check that the text is not empty.
            return !isNumeric(left);
        case kMatches: {
            // The pattern is the quoted word, matched ignoring case. An error from RegExp is
            // reported as error 38 with its number, and the condition is then false.
            RegExp re;
            re.Pattern = right;
            re.IgnoreCase = true;
            int error = 0;
            const bool hit = re.Test(left, &error);
            if (error) {
                e.reportError(38, kStyleError, QString::number(error));
                return false;
            }
            return hit;
        }
        case kIsObject:
            return e.objects().objectExists(left);
        default:
            return false;
    }
}

std::vector<ConditionPtr> conditionGroups(Engine& e, int mode, const QString& condition) {
    std::vector<ConditionPtr> groups;
    int from = 0;
    while (true) {
        // Each "［" outside quotes and brackets opens a group that ends at the next "］". Blank
        // groups are skipped, and an unclosed group ends the scan: "［a＝1］［b＝2］" gives two forms.
        const int open = condition.indexOf(u'［', from);
        if (open < 0) break;
        if (isInsideBrackets(condition, open + 1, QStringLiteral("「（("),
                             QStringLiteral("」）)"))) {
            from = open + 1;
            continue;
        }
        const int close = condition.indexOf(u'］', open + 1);
        if (close < 0) break;
        const QString inner = condition.mid(open + 1, close - open - 1);
        if (!trimBlanks(inner).isEmpty()) groups.push_back(conditionFormOf(e, mode, inner));
        from = close + 1;
    }
    return groups;
}

IfForm splitIfLine(const QString& operand) {
    IfForm f;
    QString copy = operand;
    // Full-width spaces keep every length, so positions found in copy also apply to operand.
    copy.replace(u' ', kWideSpace);
    const int nara = copy.indexOf(QStringLiteral("なら"));
    if (nara < 0) {
        f.error = 2;
        return f;
    }
    const int space = copy.lastIndexOf(kWideSpace, nara);
    if (space < 0) {
        f.error = 7;
        return f;
    }
    f.condition = operand.left(space);
    const QString word = copy.mid(space + 1, nara - space - 1);
    if (word == QStringLiteral("より上"))
        f.mode = kGreater;
    else if (word == QStringLiteral("より下"))
        f.mode = kLess;
    else if (word == QStringLiteral("以上"))
        f.mode = kAtLeast;
    else if (word == QStringLiteral("以下"))
        f.mode = kAtMost;
    else if (word == QStringLiteral("のどれか"))
        f.anyOf = true;
    else if (!word.isEmpty() && word != QStringLiteral("でない")) {
        f.error = 2;
        return f;
    }

    const QString notWord = QStringLiteral("でないなら");
    // With no "でないなら", everything after "なら" is run when true. When a "なら" comes first, the text
    // between it and "でないなら" is the true part and the rest the false part. When the first "なら" is
    // the one inside "でないなら", what follows is the false part up to any further "なら", after which
    // comes the true part.
    const int notPos = copy.indexOf(notWord);
    f.negated = notPos >= 0;
    if (notPos < 0) {
        f.whenTrue = afterSeparator(operand, nara + 2);
    } else if (nara < notPos) {
        int end = notPos;
        if (end > 0 && isSeparator(copy[end - 1])) --end;
        int start = nara + 2;
        if (start < copy.size() && isSeparator(copy[start])) ++start;
        f.whenTrue = trimBlanks(operand.mid(start, std::max(0, end - start)));
        f.whenFalse = afterSeparator(operand, notPos + notWord.size());
    } else {
        const int afterNot = notPos + notWord.size();
        const int further = copy.indexOf(QStringLiteral("なら"), afterNot);
        if (further < 0) {
            f.whenFalse = afterSeparator(operand, afterNot);
        } else {
            f.whenFalse = trimBlanks(operand.mid(afterNot, further - afterNot));
            f.whenTrue = afterSeparator(operand, further + 2);
        }
    }
    return f;
}

namespace {

// «判別（条件、真の値、偽の値）»
QString judge(Engine& e, const QString& argument) {
    // The first argument is evaluated to a condition text, and that text is then tested as
    // written. Only the chosen branch is evaluated, and a missing argument gives an empty text.
    const QStringList parts = splitTopLevel(argument);
    const QString condition = e.evaluateValue(parts.value(0));
    const bool held = evaluateCondition(e, kAsWritten, condition);
    return e.evaluateValue(parts.value(held ? 1 : 2));
}

const FunctionEntry kFunctions[] = {{44, judge}};

}  // namespace

void registerConditionHandlers(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
