// The shape of a program and the compilation of its lines: what each line is,
// where its block ends, and each statement parsed once with its operands
// compiled.
#include "core/program.h"

#include <array>

namespace vel {

namespace {

const QString kProcedureHead = QStringLiteral("手順は");
const QString kEnd = QStringLiteral("終わり");

bool mentionsLoop(const QString& line) {
    return line.contains(QStringLiteral("繰り返")) || line.contains(QStringLiteral("くりかえ"));
}
bool isLoopEnd(const QString& line) {
    return mentionsLoop(line) && line.contains(kEnd);
}
// A block loop line: a loop statement without a を operand (its body follows).
bool isBlockLoopOpener(const QString& line) {
    return mentionsLoop(line) && !line.contains(kEnd) && !line.startsWith(QStringLiteral("もし")) &&
           findLastTopLevel(line, QStringLiteral("を")) == 0;
}
bool isBranchOpener(const QString& line) {
    return line.endsWith(QStringLiteral("分岐")) && !line.startsWith(QStringLiteral("もし"));
}

LineKind kindOf(const QString& line) {
    if (line.isEmpty()) return LineKind::Empty;
    if (line == kEnd) return LineKind::ProcedureEnd;
    if (line.endsWith(u'：')) return LineKind::Label;
    if (isProcedureHeading(line)) return LineKind::Heading;
    if (line == QStringLiteral("もし終わり")) return LineKind::IfEnd;
    if (line == QStringLiteral("他なら") || line == QStringLiteral("でないなら"))
        return LineKind::IfElse;
    if (line.startsWith(QStringLiteral("他でもし"))) return LineKind::IfElseIf;
    if (line.startsWith(QStringLiteral("もし")) && line.endsWith(QStringLiteral("なら")))
        return LineKind::IfOpener;
    if (line == QStringLiteral("分岐終わり")) return LineKind::BranchEnd;
    if (isLoopEnd(line)) return LineKind::LoopEnd;
    if (isBlockLoopOpener(line)) return LineKind::LoopOpener;
    if (isBranchOpener(line)) return LineKind::BranchOpener;
    return LineKind::Statement;
}

// A statement as it is read: "｝｛" joins, a comment is cut, blanks trimmed.
QString statementTextOf(const QString& statement) {
    QString text = statement;
    if (text.contains(QStringLiteral("｝｛")))
        text.replace(QStringLiteral("｝｛"), QStringLiteral("＆"));
    int comment = text.indexOf(u'’');
    if (comment < 0) comment = text.indexOf(u'\'');
    if (comment >= 0 &&
        !isInsideBrackets(text, comment + 1, QStringLiteral("（(「［"), QStringLiteral("）)」］")))
        text = text.left(comment);
    return trimBlanks(text);
}

// One line holds several statements: it is cut at its last "。" outside
// brackets, the part before it again at its own last one, and so on, until a
// part holds a "もし" condition ("なら"), which keeps its "。" for itself.
// Brackets are counted in each part as in a text of its own; prefix counts
// answer that for every part at once, so a line of many statements is read in
// linear time.
void splitInto(Engine& e, const QString& statement, StatementList& out) {
    const QString text = statementTextOf(statement);
    if (text.isEmpty()) return;
    if (!text.contains(u'。')) {
        out.push_back(compileStatement(e, text));
        return;
    }
    const QString open = QStringLiteral("（(［「"), close = QStringLiteral("）)］」");
    const int n = static_cast<int>(text.size());
    std::vector<std::array<int, 8>> prefix(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i];
        for (int k = 0; k < 4; ++k) {
            if (text[i] == open[k]) ++prefix[i + 1][k];
            if (text[i] == close[k]) ++prefix[i + 1][4 + k];
        }
    }
    auto insideHead = [&](int end, int pos) {  // is pos inside text.left(end)?
        for (int k = 0; k < 4; ++k) {
            const int opens = prefix[end][k], closes = prefix[end][4 + k];
            if (opens == 0 || opens != closes) continue;
            if (prefix[pos][k] != prefix[pos][4 + k]) return true;
        }
        return false;
    };
    const int firstNara = static_cast<int>(text.indexOf(QStringLiteral("なら")));
    std::vector<QString> tails;
    int end = n;
    int p = end - 1;
    while (true) {
        while (p >= 0 && (text[p] != u'。' || insideHead(end, p))) --p;
        if (p < 0 || (firstNara >= 0 && firstNara + 2 <= p)) break;
        tails.push_back(text.mid(p + 1, end - p - 1));
        end = p;
        --p;
    }
    const QString head = statementTextOf(text.left(end));
    if (!head.isEmpty()) out.push_back(compileStatement(e, head));
    for (auto it = tails.rbegin(); it != tails.rend(); ++it) splitInto(e, *it, out);
}

}  // namespace

bool isProcedureHeading(const QString& line) {
    return line.size() > 4 && line.startsWith(kProcedureHead) &&
           (line[3] == QChar(0x3000) || line[3] == u' ');
}

std::shared_ptr<ProgramShape> shapeOf(const QStringList& lines) {
    auto shape = std::make_shared<ProgramShape>();
    const int n = lines.size();
    shape->lines.resize(n);
    std::vector<int> ifs, loops, branches;
    std::vector<std::vector<int>> clauses;  // per open "もし" block
    auto closeIf = [&](int end) {
        LineShape& opener = shape->lines[ifs.back()];
        opener.end = end;
        opener.clauseBegin = static_cast<int>(shape->clauses.size());
        opener.clauseCount = static_cast<int>(clauses.back().size());
        shape->clauses.insert(shape->clauses.end(), clauses.back().begin(), clauses.back().end());
        ifs.pop_back();
        clauses.pop_back();
    };
    for (int i = 0; i < n; ++i) {
        const QString& line = lines[i];
        LineShape& s = shape->lines[i];
        s.kind = kindOf(line);
        switch (s.kind) {
            case LineKind::Label:
                if (i > 0 && !shape->labels.contains(line)) shape->labels.insert(line, i);
                break;
            case LineKind::IfOpener:
                ifs.push_back(i);
                clauses.emplace_back();
                break;
            case LineKind::IfElse:
            case LineKind::IfElseIf:
                if (!ifs.empty()) clauses.back().push_back(i);
                break;
            case LineKind::IfEnd:
                if (!ifs.empty()) closeIf(i);
                break;
            case LineKind::LoopOpener:
                loops.push_back(i);
                break;
            case LineKind::LoopEnd:
                if (!loops.empty()) {
                    shape->lines[loops.back()].end = i;
                    loops.pop_back();
                }
                break;
            case LineKind::BranchOpener:
                branches.push_back(i);
                break;
            case LineKind::BranchEnd:
                if (!branches.empty()) {
                    shape->lines[branches.back()].end = i;
                    branches.pop_back();
                }
                break;
            case LineKind::ProcedureEnd:
                // Loops and branches never run past the end of their procedure.
                for (int k : loops) shape->lines[k].end = i;
                for (int k : branches) shape->lines[k].end = i;
                loops.clear();
                branches.clear();
                break;
            default:
                break;
        }
    }
    // "もし" blocks left open keep their clauses; they have no end line.
    while (!ifs.empty()) {
        const int opener = ifs.back();
        closeIf(-1);
        shape->lines[opener].end = -1;
    }
    return shape;
}

std::shared_ptr<CompiledStatement> compileStatement(Engine& e, const QString& text) {
    auto s = std::make_shared<CompiledStatement>();
    s->text = text;
    s->parsed = parseStatement(text);
    switch (s->parsed.kind) {
        case ParsedStatement::Assignment: {
            const QString& name = s->parsed.verb;
            s->value = compileExpression(e, s->parsed.objectOperand);
            s->mayBeProperty = name.contains(u'の');
            if (!name.contains(u'（') && !name.contains(u'(')) s->targetId = e.variableId(name);
            break;
        }
        case ParsedStatement::If:
            s->ifLine = compileIf(e, s->parsed.objectOperand);
            break;
        case ParsedStatement::Statement: {
            const int wo = text.lastIndexOf(u'を');
            s->beforeWo = wo >= 0 ? text.left(wo) : QString();
            break;
        }
    }
    return s;
}

std::unique_ptr<CompiledIf> compileIf(Engine& e, const QString& operandText) {
    auto f = std::make_unique<CompiledIf>();
    const QString operand = trimBlanks(operandText);
    f->form = splitIfLine(operand);
    if (f->form.error) return f;
    f->groups = conditionGroups(e, f->form.mode, f->form.condition);
    if (f->groups.empty()) f->whole = conditionFormOf(e, f->form.mode, f->form.condition);
    if (!f->form.whenTrue.isEmpty()) f->whenTrue = compileStatements(e, f->form.whenTrue);
    if (!f->form.whenFalse.isEmpty()) f->whenFalse = compileStatements(e, f->form.whenFalse);
    return f;
}

StatementList compileStatements(Engine& e, const QString& line) {
    StatementList out;
    splitInto(e, line, out);
    return out;
}

}  // namespace vel
