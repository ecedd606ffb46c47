// Statement parsing: a statement text becomes the verb and its particle-marked
// operands, an assignment, or a "もし" line. Parsing changes nothing; the
// operand slots are filled from the parsed form when the statement runs.
#include <optional>

#include "core/conditions.h"
#include "core/engine.h"
#include "core/program.h"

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
    std::optional<BracketIndex> index;
    while (true) {
        int idx = text.indexOf(u'は', from);
        if (idx < 0 || idx + 1 >= text.size()) return 0;
        const QChar next = text[idx + 1];
        if (next == u'、' || next == u' ' || next == QChar(0x3000)) {
            if (!index) index.emplace(text, QStringLiteral("（(［「"), QStringLiteral("）)］」"));
            if (!index->inside(idx + 1)) return idx + 1;
        }
        from = idx + 1;
    }
}

}  // namespace

ParsedStatement parseStatement(const QString& text) {
    ParsedStatement p;
    if (text.size() >= 3 && text.startsWith(QStringLiteral("もし")) &&
        (text[2] == QChar(0x3000) || text[2] == u' ' || text[2] == u'、')) {
        p.kind = ParsedStatement::If;
        p.verb = QStringLiteral("もし");
        p.objectOperand = text.mid(3);
        p.statementText = text;
        return p;
    }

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
    p.statementText = text;
    if (woPos > 0) insertMarkAfter(p.statementText, woPos, 1);

    if (woPos > 0 || markPos == 0) {
        // A statement: mark one of "へ", "に" (read as "へ") or "で".
        QString& st = p.statementText;
        if (int q = findLastTopLevel(st, QStringLiteral("へ")); q > 0) {
            insertMarkAfter(st, q, 1);
        } else if (int r = findLastTopLevel(st, QStringLiteral("に")); r > 0) {
            st[r - 1] = u'へ';
            insertMarkAfter(st, r, 1);
        } else if (int d = findLastTopLevel(st, QStringLiteral("で")); d > 1) {
            insertMarkAfter(st, d, 1);
        }
        removeCommaAfterMarks(st);
        const QStringList parts = st.split(kMark);
        for (const QString& part : parts) {
            if (part.endsWith(u'を'))
                p.objectOperand = trimBlanks(part.left(part.size() - 1));
            else if (part.endsWith(u'へ'))
                p.targetOperand = trimBlanks(part.left(part.size() - 1));
        }
        if (parts.size() == 1) {
            int blank = text.indexOf(QChar(0x3000));
            if (blank < 0) blank = text.indexOf(u' ');
            if (blank >= 0) {
                p.verb = text.left(blank);
                p.objectOperand = text.mid(blank + 1);
            } else {
                p.verb = text;
            }
        } else if (!p.targetOperand.isEmpty() && parts.size() == 2 &&
                   (text.contains(QStringLiteral("へ　")) ||
                    text.contains(QStringLiteral("へ ")))) {
            p.verb = parts[0];
            p.objectOperand = trimBlanks(parts[1]);
            return p;
        } else {
            p.verb = parts.back();
            // «９０を右へ», «右へ»: a verb that ends in "へ" stands last with
            // nothing after its mark; it is the verb, not an operand.
            if (trimBlanks(p.verb).isEmpty() && parts.size() >= 2 &&
                parts[parts.size() - 2].endsWith(u'へ'))
                p.verb = parts[parts.size() - 2];
        }
        p.verb = trimBlanks(p.verb);
        return p;
    }

    // An assignment: the name is kept as written, blanks included.
    p.kind = ParsedStatement::Assignment;
    p.verb = text.left(markPos - 1);
    p.objectOperand = trimBlanks(text.mid(equalsMark ? markPos : markPos + markLen));
    return p;
}

ParsedStatement::Kind Engine::parse(const QString& text) {
    const ParsedStatement p = parseStatement(text);
    applyParsed(p);
    return p.kind;
}

void Engine::materializeOperands() {
    const PendingOperands p = pending_;
    applyParsed(*p.parsed);
    if (p.extraction) applyExtraction(*p.extraction);
}

void Engine::applyExtraction(const ParticleExtraction& x) {
    objectOperand = x.objectOperand;
    targetOperand = x.targetOperand;
    meansOperand = x.meansOperand;
    statementText = x.statementText;
}

void Engine::applyParsed(const ParsedStatement& p) {
    pending_ = {};
    // Copied and moved in: both are inline, where QString's copy assignment
    // is a call into the library for every slot of every statement.
    verb = QString(p.verb);
    objectOperand = QString(p.objectOperand);
    targetOperand = QString(p.targetOperand);
    statementText = QString(p.statementText);
    meansOperand.clear();
}

// Inline: every procedure call with parameters replays an extraction.
inline CompiledStatement* Engine::replayableStatement() {
    // The first extraction of a compiled statement's run depends on its text
    // alone: it is made once and replayed.
    if (extractions_++ != 0 || !current_) return nullptr;
    const bool untouched =
        pending_.parsed ? pending_.parsed == &current_->parsed && !pending_.extraction
                        : current_->parsed.statementText.constData() == statementText.constData();
    return untouched ? current_ : nullptr;
}

const QStringList* Engine::extractCallOperands(const QStringList& words, QStringList& made) {
    CompiledStatement* s = replayableStatement();
    if (const ParticleExtraction* x = replayedExtraction(s, words)) {
        // The slots stand for the extraction until something reads them.
        if (pending_.parsed)
            pending_.extraction = x;
        else
            applyExtraction(*x);
        return &x->values;
    }
    made = extractFresh(s, words);
    return &made;
}

QStringList Engine::extractParticleOperands(const QStringList& words) {
    CompiledStatement* s = replayableStatement();
    if (const ParticleExtraction* x = replayedExtraction(s, words)) {
        ensureOperands();
        applyExtraction(*x);
        return x->values;
    }
    return extractFresh(s, words);
}

QStringList Engine::extractFresh(CompiledStatement* s, const QStringList& words) {
    ensureOperands();
    QStringList values = extractUncached(words);
    if (s && s->extractions.size() < 4) {
        // Never moved once made: a pointer to one stands for the operand
        // slots while the procedure it called runs.
        s->extractions.reserve(4);
        s->extractions.push_back(
            {words, values, objectOperand, targetOperand, meansOperand, statementText, {}});
        lastExtraction_ = &s->extractions.back();
    }
    return values;
}

QStringList Engine::extractUncached(const QStringList& words) {
    OperandTexts texts{std::move(objectOperand), std::move(targetOperand), std::move(meansOperand),
                       std::move(statementText)};
    QStringList values = extractOperands(texts, words);
    objectOperand = std::move(texts.object);
    targetOperand = std::move(texts.target);
    meansOperand = std::move(texts.means);
    statementText = std::move(texts.text);
    return values;
}

QStringList extractOperands(OperandTexts& texts, const QStringList& words) {
    QString& statementText = texts.text;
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
            texts.object = trimBlanks(part.left(part.size() - 1));
        else if (part.endsWith(u'へ'))
            texts.target = trimBlanks(part.left(part.size() - 1));
    }
    for (int k = 0; k < words.size(); ++k)
        if (words[k] == QStringLiteral("で")) texts.means = values[k];
    return values;
}

QString Engine::extractParticleOperandsText(const QString& tabWords) {
    const QStringList operands = extractParticleOperands(tabWords.split(u'\t'));
    verb = statementText.split(kMark).back();
    return operands.join(u'\t');
}

}  // namespace vel
