// Statement parsing: a statement text becomes the verb and its particle-marked
// operands, or an assignment, in the shared operand values.
#include "core/conditions.h"
#include "core/engine.h"

namespace vel {

namespace {

const QChar kMark(3);

// Inserts the particle mark right after the 1-based position `pos` of a word
// of length `len`.
void insertMarkAfter(QString& text, int pos, int len) {
    text.insert(pos - 1 + len, kMark);
}

void removeCommaAfterMarks(QString& text) {
    text.replace(QString(kMark) + u'、', QString(kMark));
}

// The first "は" followed by "、", " " or "　" outside brackets; 0 when none.
int findAssignmentHa(const QString& text) {
    int from = 0;
    while (true) {
        int idx = text.indexOf(u'は', from);
        if (idx < 0 || idx + 1 >= text.size()) return 0;
        const QChar next = text[idx + 1];
        if ((next == u'、' || next == u' ' || next == QChar(0x3000)) &&
            !isInsideBrackets(text, idx + 1, QStringLiteral("（(［「"), QStringLiteral("）)］」")))
            return idx + 1;
        from = idx + 1;
    }
}

}  // namespace

int Engine::parse(const QString& text) {
    if (text.size() >= 3 && text.startsWith(QStringLiteral("もし")) &&
        (text[2] == QChar(0x3000) || text[2] == u' ' || text[2] == u'、')) {
        verb = QStringLiteral("もし");
        objectOperand = text.mid(3);
        targetOperand.clear();
        meansOperand.clear();
        statementText = text;
        runIfStatement(*this);
        return -1;
    }

    if (auto it = parseCache_.constFind(text); it != parseCache_.constEnd()) {
        applyParsed(*it);
        if (it->kind == 1 && objects().hasDefaultObject() && objects().isSettableProperty(verb)) {
            objects().writeProperty(verb, objectOperand);
            return -1;
        }
        return it->kind;
    }
    // Statements built at run time could grow the cache without end.
    if (parseCache_.size() > 100000) parseCache_.clear();

    int markPos = findAssignmentHa(text);
    int markLen = 1;
    bool equalsMark = false;
    if (markPos == 0) {
        QString copy = text;
        copy.replace(u'＝', u'=');
        markPos = findFirstOutside(copy, QStringLiteral("="));
        equalsMark = markPos > 0;
    }

    const int woPos = findLastTopLevel(text, QStringLiteral("を"));
    statementText = text;
    if (woPos > 0) insertMarkAfter(statementText, woPos, 1);

    meansOperand.clear();
    if (woPos > 0 || markPos == 0) {
        // A statement: mark one of "へ", "に" (read as "へ") or "で".
        if (int p = findLastTopLevel(statementText, QStringLiteral("へ")); p > 0) {
            insertMarkAfter(statementText, p, 1);
        } else if (int q = findLastTopLevel(statementText, QStringLiteral("に")); q > 0) {
            statementText[q - 1] = u'へ';
            insertMarkAfter(statementText, q, 1);
        } else if (int d = findLastTopLevel(statementText, QStringLiteral("で")); d > 1) {
            insertMarkAfter(statementText, d, 1);
        }
        removeCommaAfterMarks(statementText);
        objectOperand.clear();
        targetOperand.clear();
        const QStringList parts = statementText.split(kMark);
        for (const QString& part : parts) {
            if (part.endsWith(u'を'))
                objectOperand = trimBlanks(part.left(part.size() - 1));
            else if (part.endsWith(u'へ'))
                targetOperand = trimBlanks(part.left(part.size() - 1));
        }
        if (parts.size() == 1) {
            int blank = text.indexOf(QChar(0x3000));
            if (blank < 0) blank = text.indexOf(u' ');
            if (blank >= 0) {
                verb = text.left(blank);
                objectOperand = text.mid(blank + 1);
            } else {
                verb = text;
            }
        } else if (!targetOperand.isEmpty() && parts.size() == 2 &&
                   (text.contains(QStringLiteral("へ　")) ||
                    text.contains(QStringLiteral("へ ")))) {
            verb = parts[0];
            objectOperand = trimBlanks(parts[1]);
            parseCache_.insert(text, {0, verb, objectOperand, targetOperand, statementText});
            return 0;
        } else {
            verb = parts.back();
            // «９０を右へ», «右へ»: a verb that ends in "へ" stands last with
            // nothing after its mark; it is the verb, not an operand.
            if (trimBlanks(verb).isEmpty() && parts.size() >= 2 &&
                parts[parts.size() - 2].endsWith(u'へ'))
                verb = parts[parts.size() - 2];
        }
        verb = trimBlanks(verb);
        parseCache_.insert(text, {0, verb, objectOperand, targetOperand, statementText});
        return 0;
    }

    // An assignment: the name is kept as written, blanks included.
    verb = text.left(markPos - 1);
    objectOperand = trimBlanks(text.mid(equalsMark ? markPos : markPos + markLen));
    targetOperand.clear();
    // «ボタン1の名前は、「OK」», or «幅は、100» while "ついて" names a default object.
    if ((verb.contains(u'の') || objects().hasDefaultObject()) &&
        objects().isSettableProperty(verb)) {
        objects().writeProperty(verb, objectOperand);
        return -1;
    }
    if (!verb.contains(u'の'))
        parseCache_.insert(text, {1, verb, objectOperand, targetOperand, statementText});
    return 1;
}

void Engine::applyParsed(const ParsedStatement& p) {
    verb = p.verb;
    objectOperand = p.objectOperand;
    targetOperand = p.targetOperand;
    statementText = p.statementText;
    meansOperand.clear();
}

QStringList Engine::extractParticleOperands(const QStringList& words) {
    QStringList values;
    values.reserve(words.size());
    for (const QString& word : words) {
        values << QString();
        if (word.isEmpty()) continue;
        if (int p = findLastTopLevel(statementText, word); p > 0)
            insertMarkAfter(statementText, p, word.size());
    }
    removeCommaAfterMarks(statementText);
    const QStringList parts = statementText.split(kMark);
    for (const QString& part : parts) {
        bool matched = false;
        for (int k = 0; k < words.size(); ++k) {
            if (!words[k].isEmpty() && part.endsWith(words[k])) {
                values[k] = trimBlanks(part.left(part.size() - words[k].size()));
                matched = true;
            }
        }
        if (matched) continue;
        if (part.endsWith(u'を'))
            objectOperand = trimBlanks(part.left(part.size() - 1));
        else if (part.endsWith(u'へ'))
            targetOperand = trimBlanks(part.left(part.size() - 1));
    }
    for (int k = 0; k < words.size(); ++k)
        if (words[k] == QStringLiteral("で")) meansOperand = values[k];
    return values;
}

QString Engine::extractParticleOperandsText(const QString& tabWords) {
    const QStringList operands = extractParticleOperands(tabWords.split(u'\t'));
    verb = statementText.split(kMark).back();
    return operands.join(u'\t');
}

}  // namespace vel
