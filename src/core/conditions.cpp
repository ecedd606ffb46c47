// Conditions: the statement "もし" in its single-line and block forms, the
// grammar of a condition, and the depth pre-scan that lets a block find its own
// "他なら", "でないなら", "他でもし" and "もし終わり" lines.
#include "core/conditions.h"

#include <QDir>
#include <QFileInfo>

#include "core/engine.h"
#include "core/kana.h"
#include "core/regexp.h"

namespace vel {

namespace {

const QChar kWideSpace(0x3000);

bool isSeparator(QChar c) {
    return c == kWideSpace || c == u' ' || c == u'、';
}

// The text after `pos` (0-based index just past a word) without one separator.
QString afterSeparator(const QString& text, int pos) {
    if (pos < text.size() && isSeparator(text[pos])) ++pos;
    return trimBlanks(text.mid(pos));
}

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
    static const Op ops[] = {{u"＞＝", 4}, {u"＜＝", 5}, {u"＜＞", 1},
                             {u"＞", 2},   {u"＜", 3},   {u"＝", 0}};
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

bool bothNumbers(const QString& a, const QString& b, double* x, double* y) {
    auto na = parseNumber(a), nb = parseNumber(b);
    if (!na || !nb) return false;
    *x = *na;
    *y = *nb;
    return true;
}

ConditionForm splitCondition(int mode, const QString& condition) {
    ConditionForm f;
    int pos = 0, len = 0;
    if (mode == 0) {
        const int found = findOperator(condition, &pos, &len);
        if (found >= 0)
            mode = found;
        else
            len = 0;
    }
    if (len == 0) {
        const QString markers[] = {QStringLiteral("は　"), QStringLiteral("は "),
                                   QStringLiteral("は、"), QStringLiteral("が")};
        pos = -1;
        for (const QString& m : markers) {
            pos = indexOutsideQuotes(condition, m);
            if (pos >= 0) break;
        }
        if (pos < 0) return f;
        len = 2;
    }
    f.valid = true;
    f.left = condition.left(pos);
    const QString rightRaw = trimBlanks(condition.mid(pos + len));
    f.typeTest = rightRaw.size() >= 2 && rightRaw.startsWith(u'"') && rightRaw.endsWith(u'"');
    if (f.typeTest) {
        const QString word = rightRaw.mid(1, rightRaw.size() - 2);
        static const QHash<QString, int> kTypeTests = {
            {QStringLiteral("存在する"), 10},  {QStringLiteral("ファイル"), 101},
            {QStringLiteral("フォルダ"), 102}, {QStringLiteral("大文字"), 11},
            {QStringLiteral("小文字"), 12},    {QStringLiteral("ひらがな"), 13},
            {QStringLiteral("カタカナ"), 14},  {QStringLiteral("半角"), 15},
            {QStringLiteral("全角"), 16},      {QStringLiteral("数字"), 17},
            {QStringLiteral("文字"), 18},      {QStringLiteral("オブジェクト"), 20}};
        mode = kTypeTests.value(word, 19);
    }
    f.right = f.typeTest ? rightRaw.mid(1, rightRaw.size() - 2) : rightRaw;
    QString spaced = rightRaw;
    spaced.replace(u' ', kWideSpace);
    if (int k = spaced.indexOf(QStringLiteral("　から　")); k >= 0) {
        mode = 6;
        f.lower = rightRaw.left(k);
        f.upper = rightRaw.mid(k + 4);
    } else if (int m = spaced.indexOf(QStringLiteral("　または　")); m >= 0) {
        mode = 7;
        f.lower = rightRaw.left(m);
        f.upper = rightRaw.mid(m + 5);
    }
    f.mode = mode;
    return f;
}

// A condition inside a loop is split once: the form depends only on the text.
const ConditionForm& conditionForm(Engine& e, int mode, const QString& condition) {
    const QString key = QString::number(mode) + u':' + condition;
    auto it = e.conditionForms.constFind(key);
    if (it != e.conditionForms.constEnd()) return *it;
    if (e.conditionForms.size() > 20000) e.conditionForms.clear();
    return *e.conditionForms.insert(key, splitCondition(mode, condition));
}

}  // namespace

bool evaluateCondition(Engine& e, int requestedMode, const QString& condition) {
    const ConditionForm form = conditionForm(e, requestedMode, condition);
    if (!form.valid) {
        e.reportError(3, kStyleWarning);
        return false;
    }
    int mode = form.mode;
    QString left = e.evaluateValue(form.left);
    QString right = form.right;
    QString lower, upper;
    if (mode == 6 || mode == 7) {
        lower = e.evaluateValue(form.lower);
        upper = e.evaluateValue(form.upper);
    } else if (!form.typeTest) {
        right = e.evaluateValue(form.right);
    }

    if (mode <= 5 && left != right) {
        const bool l = left.isEmpty() || isNumeric(left);
        const bool r = right.isEmpty() || isNumeric(right);
        if (l && r) {
            left = formatNumber(toNumber(left));
            right = formatNumber(toNumber(right));
        }
    }

    double x = 0, y = 0;
    switch (mode) {
        case 0:
            return left == right;
        case 1:
            return left != right;
        case 2:
            return bothNumbers(left, right, &x, &y) && x > y;
        case 3:
            return bothNumbers(left, right, &x, &y) && x < y;
        case 4:
            return bothNumbers(left, right, &x, &y) && x >= y;
        case 5:
            return bothNumbers(left, right, &x, &y) && x <= y;
        case 6: {
            auto lo = parseNumber(lower), hi = parseNumber(upper);
            if (!lo || !hi) return false;
            const double v = toNumber(left);
            return *lo <= v && v <= *hi;
        }
        case 7:
            return left == lower || left == upper;
        case 10:
            return fileExists(left, false);
        case 101:
            return fileExists(left, true);
        case 102:
            return folderExists(left);
        case 11:
            return !left.isEmpty() && !isNumeric(left) && left.toUpper() == left &&
                   toFullWidth(left) != left;
        case 12:
            return !left.isEmpty() && !isNumeric(left) && left.toLower() == left &&
                   toFullWidth(left) != left;
        case 13:
            return !left.isEmpty() && !isNumeric(left) && toHiragana(left) == left &&
                   toFullWidth(left) == left;
        case 14:
            return !left.isEmpty() && !isNumeric(left) && toKatakana(left) == left &&
                   toFullWidth(left) == left;
        case 15:
            return !left.isEmpty() && toHalfWidth(left) == left;
        case 16:
            return !left.isEmpty() && toFullWidth(left) == left;
        case 17:
            return !left.isEmpty() && isNumeric(left);
        case 18:
            return !isNumeric(left);
        case 19: {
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
        case 20:
            return e.objects().objectExists(left);
        default:
            return false;
    }
}

namespace {

// Evaluates a condition with its compound groups «［…］［…］».
bool evaluateCompound(Engine& e, int mode, bool anyOf, const QString& condition) {
    QStringList groups;
    int from = 0;
    while (true) {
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
        if (!trimBlanks(inner).isEmpty()) groups << inner;
        from = close + 1;
    }
    if (groups.isEmpty()) return evaluateCondition(e, mode, condition);
    bool any = false;
    for (const QString& g : groups) {
        const bool held = evaluateCondition(e, mode, g);
        if (!anyOf && !held) return false;
        any = any || held;
    }
    return anyOf ? any : true;
}

// True when line `target` lies outside the block of level `level` opened at
// `opener`.
bool outsideBlock(const Engine& e, int opener, int level, int target) {
    if (target <= opener) return true;
    for (int k = opener + 1; k <= target && k < static_cast<int>(e.blockDepth.size()); ++k)
        if (e.blockDepth[k] < level) return true;
    return false;
}

// The block form: walks the lines after the opener with an "active" flag.
void runIfBlock(Engine& e, bool result) {
    int& cell = e.currentLineCell();
    const int opener = cell;
    const int last = e.programLines.size() - 1;
    if (opener < 0 || opener >= static_cast<int>(e.blockDepth.size())) return;
    const int openerDepth = e.blockDepth[opener];
    const int nextDepth = opener + 1 <= last ? e.blockDepth[opener + 1] : openerDepth;
    const int level = nextDepth == openerDepth ? openerDepth : openerDepth + 1;
    bool active = result;
    int i = opener + 1;
    while (true) {
        if (i > last) {
            e.reportError(
                QStringLiteral(
                    "「もし終わり」がありません。または正しく「もし」が処理できませんでした。"),
                kStyleInfo);
            return;
        }
        const int depth = e.blockDepth[i];
        const QString line = e.programLines[i];
        bool ends = false;
        if (depth < level) {
            ++i;
            continue;
        }
        if (depth == level && line == QStringLiteral("もし終わり")) break;
        if (depth == level &&
            (line == QStringLiteral("他なら") || line == QStringLiteral("でないなら"))) {
            if (active) break;
            active = true;
            ++i;
            continue;
        }
        if (depth == level && line.startsWith(QStringLiteral("他でもし"))) {
            if (active) break;
            e.currentLineCell() = i;
            e.verb = QStringLiteral("もし");
            e.objectOperand = line.mid(4);
            runIfStatement(e);
            if (e.stopRequested) return;
            if (e.jumpTaken && outsideBlock(e, opener, level, e.currentLineCell())) return;
            ends = true;
        } else if (active) {
            e.currentLineCell() = i;
            // Label lines are jump targets, not statements.
            if (!line.endsWith(u'：')) e.runComnd(line);
            if (e.jumpTaken) {
                // A jump to a label outside the block leaves the block there.
                if (outsideBlock(e, opener, level, e.currentLineCell())) return;
                e.jumpTaken = false;
                i = e.currentLineCell();
            }
        }
        if (ends || e.stopRequested || e.leaveProcedure || e.leaveIf) break;
        ++i;
    }
    if (e.stopRequested) return;
    e.leaveIf = false;
    int k = std::max(i, e.currentLineCell());
    while (k <= last && e.blockDepth[k] != level - 1) ++k;
    e.currentLineCell() = k - 1;
    e.jumpTaken = true;
}

}  // namespace

namespace {

IfForm splitIfLine(const QString& operand) {
    IfForm f;
    QString copy = operand;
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
        f.mode = 2;
    else if (word == QStringLiteral("より下"))
        f.mode = 3;
    else if (word == QStringLiteral("以上"))
        f.mode = 4;
    else if (word == QStringLiteral("以下"))
        f.mode = 5;
    else if (word == QStringLiteral("のどれか"))
        f.anyOf = true;
    else if (!word.isEmpty() && word != QStringLiteral("でない")) {
        f.error = 2;
        return f;
    }

    const QString notWord = QStringLiteral("でないなら");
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

}  // namespace

void runIfStatement(Engine& e) {
    const QString operand = trimBlanks(e.objectOperand);
    auto it = e.ifForms.constFind(operand);
    if (it == e.ifForms.constEnd()) {
        if (e.ifForms.size() > 20000) e.ifForms.clear();
        it = e.ifForms.insert(operand, splitIfLine(operand));
    }
    const IfForm form = *it;
    if (form.error) {
        e.reportError(form.error, kStyleWarning);
        return;
    }
    bool result = evaluateCompound(e, form.mode, form.anyOf, form.condition);
    if (!form.whenTrue.isEmpty() || !form.whenFalse.isEmpty()) {
        const QString& chosen = result ? form.whenTrue : form.whenFalse;
        if (!chosen.isEmpty()) e.runComnd(chosen);
        return;
    }
    if (form.negated) result = !result;
    runIfBlock(e, result);
}

void Engine::computeBlockDepth() {
    blockDepth.assign(programLines.size(), 0);
    int depth = 0;
    for (int i = 0; i < programLines.size(); ++i) {
        const QString& line = programLines[i];
        if (line == QStringLiteral("もし終わり")) {
            blockDepth[i] = depth;
            if (depth > 0) --depth;
        } else if (line.startsWith(QStringLiteral("もし")) &&
                   line.endsWith(QStringLiteral("なら"))) {
            blockDepth[i] = depth;
            ++depth;
        } else {
            blockDepth[i] = depth;
        }
    }
}

namespace {

// «判別（条件、真の値、偽の値）»
QString judge(Engine& e, const QString& argument) {
    const QStringList parts = splitTopLevel(argument);
    const QString condition = e.evaluateValue(parts.value(0));
    const bool held = evaluateCondition(e, 0, condition);
    return e.evaluateValue(parts.value(held ? 1 : 2));
}

const FunctionEntry kFunctions[] = {{44, judge}};

}  // namespace

void registerConditionHandlers(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
