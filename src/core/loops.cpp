// Statements that move the flow of a script: the loop "繰り返", leaving blocks
// and procedures, the branch "分岐", jumps to labels, waiting and ending.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "core/engine.h"
#include "core/procedure_body.h"
#include "core/program.h"
#include "statements/system.h"

namespace vel {

namespace {

const QString kProcedureEnd = QStringLiteral("終わり");

// Waits up to `ms` milliseconds while window events run as they arrive.
void waitForEvents(Engine& e, int ms) {
    if (QCoreApplication::instance()) {
        e.processEvents();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(ms);
    }
}

// The end line of a block loop that the program's shape does not know (a loop
// line that is no opener of its own, such as one after "。").
int findLoopEnd(const Engine& e, int opener) {
    const ProgramShape& shape = e.shape();
    int depth = 0;
    for (int i = opener + 1; i < e.programLines.size(); ++i) {
        const LineKind kind = shape.lines[i].kind;
        if (kind == LineKind::ProcedureEnd) return i;
        if (kind == LineKind::LoopEnd) {
            if (depth == 0) return i;
            --depth;
        } else if (kind == LineKind::LoopOpener) {
            ++depth;
        }
    }
    return -1;
}

struct LoopRun {
    bool block = false;
    int first = 0;  // block: first body line
    int end = 0;    // block: end line (exclusive)
    QString statement;
};

// The counter of a loop: a variable updated as a number.
struct Counter {
    QString name;
    int id = -1;  // -1 for array elements, which go through their text
    bool present() const { return !name.isEmpty(); }
    double value(Engine& e) const {
        if (id >= 0) {
            const Value* v = e.findVariable(id);
            return v ? v->number() : 0;
        }
        return toNumber(e.getVariable(name));
    }
    void set(Engine& e, double v) const {
        if (id >= 0)
            e.assignVariable(id, Value(v));
        else
            e.setVariable(name, formatNumber(v));
    }
};

// One pass over the body; what ends it comes back as its flow.
Flow runPass(Engine& e, const LoopRun& loop) {
    return loop.block ? e.walkBlock(loop.first, loop.end) : e.runText(loop.statement);
}

// «［counter に］［start から］［end まで|count 回］［「statement」を］繰り返す»
void repeat(Engine& e) {
    const QString body = e.objectOperand;
    QString target = e.targetOperand;
    const QString statement = e.plainStatementText();
    const QStringList ops =
        e.extractParticleOperands({QStringLiteral("回"), QStringLiteral("に"),
                                   QStringLiteral("まで"), QStringLiteral("から")});
    const QString countText = ops[0], endText = ops[2], startText = ops[3];
    QString niText = ops[1];
    const QString eternal = QStringLiteral("永遠");

    bool openEnded = false;
    QString counterName = target;
    if (niText == eternal) {
        openEnded = true;
    } else if (target == eternal) {
        openEnded = true;
        counterName = niText;
    } else if (statement.startsWith(eternal)) {
        openEnded = true;
    } else if (countText.isEmpty() && endText.isEmpty()) {
        e.reportError(35, kStyleInfo);
        return;
    }
    if (counterName == eternal) counterName.clear();
    const double count = countText.isEmpty() ? 0 : roundHalfEven(e.evaluateNumber(countText));
    double endValue = -1;
    const bool hasEnd = !endText.isEmpty();
    if (hasEnd) {
        openEnded = true;
        endValue = roundHalfEven(e.evaluateNumber(endText));
    }

    Counter counter;
    counter.name = counterName;
    if (counter.present() && !counterName.contains(u'（') && !counterName.contains(u'('))
        counter.id = e.variableId(counterName);
    double startValue = 0;
    if (counter.present()) {
        if (!startText.isEmpty()) {
            startValue = e.evaluateNumber(startText);
        } else {
            const QString current = e.getVariable(counterName);
            startValue = current == kNotFound ? 0 : toNumber(current);
        }
        counter.set(e, startValue);
    }

    LoopRun loop;
    const int opener = e.currentLine();
    if (!body.isEmpty()) {
        const int open = body.indexOf(u'「');
        const int close = body.lastIndexOf(u'」');
        if (open < 0 || close < open) {
            e.reportError(22, kStyleInfo);
            return;
        }
        loop.statement = body.mid(open + 1, close - open - 1);
    } else {
        loop.block = true;
        loop.first = opener + 1;
        const LineShape& line = e.shape().lines[opener];
        const int end = line.kind == LineKind::LoopOpener ? line.end : findLoopEnd(e, opener);
        if (end < 0 || e.programLines[end] == kProcedureEnd) {
            e.reportError(QStringLiteral("「繰り返し終わり」がありません。"), kStyleWarning);
            // Never run past the program or the procedure: stop before its end.
            e.setFlow(
                {FlowKind::Resume, (end < 0 ? static_cast<int>(e.programLines.size()) : end) - 1});
            return;
        }
        loop.end = end;
    }

    // A counter that starts beyond its end value runs no pass.
    const bool skip =
        (hasEnd && counter.present() && startValue > endValue) || (!openEnded && count <= 0);
    Flow out;  // what leaves the loop and goes on to the enclosing walker
    if (!skip) {
        auto passEnds = [&](const Flow& f) {
            switch (f.kind) {
                case FlowKind::LeaveLoop:
                    return true;
                case FlowKind::LeaveIf:
                    out = f;  // carried to the "もし" block around the loop
                    return false;
                case FlowKind::Next:
                case FlowKind::Resume:
                    return false;
                default:
                    out = f;
                    return true;
            }
        };
        if (openEnded) {
            // Window events run between passes; a hundred times a second is
            // as often as anyone can tell, and costs loops nothing.
            QElapsedTimer sinceEvents;
            sinceEvents.start();
            unsigned passes = 0;
            while (!passEnds(runPass(e, loop))) {
                if ((++passes & 63) == 0 && sinceEvents.elapsed() >= 10) {
                    e.processEvents();
                    sinceEvents.restart();
                    if (e.stopRequested) {
                        out = {FlowKind::Stop};
                        break;
                    }
                }
                if (counter.present()) {
                    const double v = counter.value(e);
                    counter.set(e, v + 1);
                    if (hasEnd ? v >= endValue : v == endValue) break;
                }
            }
        } else {
            for (double k = 0; k < count; ++k) {
                if (passEnds(runPass(e, loop))) break;
                if (counter.present()) counter.set(e, counter.value(e) + 1);
            }
        }
    }
    if (out.kind == FlowKind::Next || out.kind == FlowKind::LeaveIf) {
        // The walker goes on after the end line.
        if (loop.block) out.line = loop.end;
        if (out.kind == FlowKind::Next && loop.block) out.kind = FlowKind::Resume;
        if (out.kind == FlowKind::LeaveIf && !loop.block) out.line = opener;
    }
    e.setFlow(out);
}

FlowKind leaveKindOfWord(const QString& word) {
    if (word == QStringLiteral("もし")) return FlowKind::LeaveIf;
    if (word == QStringLiteral("繰り返し") || word == QStringLiteral("くりかえし"))
        return FlowKind::LeaveLoop;
    return FlowKind::LeaveProcedure;
}

// «繰り返しを抜ける», «もしを抜ける», «手順から抜ける»
void leave(Engine& e) {
    // What a compiled line leaves is read from its words once.
    struct Target {
        bool ready = false;
        FlowKind kind = FlowKind::LeaveProcedure;
    };
    Target* cached = e.statementData<Target>();
    Target local;
    Target& target = cached ? *cached : local;
    if (!target.ready) {
        QString word = e.objectOperand;
        if (word.isEmpty()) word = e.extractParticleOperand(QStringLiteral("から"));
        target.kind = leaveKindOfWord(word);
        target.ready = true;
    }
    e.setFlow({target.kind, e.currentLine()});
}

bool caseMatches(Engine& e, const QString& caseText, const QString& value, bool numeric) {
    const bool list =
        caseText.contains(u',') || caseText.contains(u'，') || caseText.contains(u'、');
    const QStringList items = list ? splitTopLevel(caseText) : QStringList{caseText};
    for (const QString& item : items) {
        QString v = e.evaluateValue(item);
        if (numeric) v = formatNumber(roundHalfEven(toNumber(v)));
        if (v == value) return true;
    }
    return false;
}

bool isCaseLine(const QString& line) {
    return line.endsWith(QStringLiteral("の場合"));
}

// «値で分岐» … «○○の場合» … «他の場合» … «分岐終わり»
void branch(Engine& e) {
    QString subject = e.targetOperand;
    if (subject.isEmpty()) subject = e.extractParticleOperand(QStringLiteral("で"));
    if (subject.isEmpty()) subject = e.objectOperand;
    QString value = e.evaluateValue(subject);
    const bool numeric = isNumeric(value);
    if (numeric) value = formatNumber(roundHalfEven(toNumber(value)));
    const int opener = e.currentLine();
    const int n = e.programLines.size();
    const LineShape& shape = e.shape().lines[opener];
    // The end: the «分岐終わり» (or the procedure's «終わり») found with nesting.
    const int end = shape.kind == LineKind::BranchOpener && shape.end >= 0 ? shape.end : n;
    auto skipNested = [&](int i) {
        const LineShape& s = e.shape().lines[i];
        return s.kind == LineKind::BranchOpener && s.end >= 0 && s.end < end ? s.end : i;
    };

    int chosen = -1;
    for (int i = opener + 1; i < end; ++i) {
        i = skipNested(i);
        const QString& line = e.programLines[i];
        if (line == QStringLiteral("他の場合") ||
            (isCaseLine(line) && caseMatches(e, line.left(line.size() - 3), value, numeric))) {
            chosen = i;
            break;
        }
    }
    Flow out;
    if (chosen >= 0) {
        for (int i = chosen + 1; i < end;) {
            if (isCaseLine(e.programLines[i])) break;
            const LineKind kind = e.shape().lines[i].kind;
            if (kind == LineKind::Empty || kind == LineKind::Label) {
                ++i;
                continue;
            }
            e.setCurrentLine(i);
            const Flow f = e.runProgramLine(i);
            if (e.stopRequested) return;
            if (const int next = e.nextInBlock(f, i, opener, end); next >= 0) {
                i = next;
                continue;
            }
            if (f.kind == FlowKind::Jump) {  // to a label outside the branch
                e.setFlow(f);
                return;
            }
            out = f;
            break;
        }
    }
    int last = end;
    if (end >= n) {
        e.reportError(QStringLiteral("「分岐終わり」がありません。"), kStyleWarning);
        last = n - 1;
    } else if (e.programLines[end] == kProcedureEnd) {
        // Leave the procedure's end line to the procedure runner.
        last = end - 1;
    }
    out.line = last;
    if (out.kind == FlowKind::Next) out.kind = FlowKind::Resume;
    e.setFlow(out);
}

// «ラベルへ飛べ»: continues after the label line.
void jump(Engine& e) {
    QString label = e.targetOperand;
    if (label.isEmpty()) label = e.objectOperand;
    if (!label.endsWith(u'：')) label += u'：';
    const int line = e.shape().labels.value(label, -1);
    if (line < 0) {
        e.reportError(29, kStyleError, label);
        return;
    }
    e.setFlow({FlowKind::Jump, line});
}

// «秒数を待て»: waits while window events run; a stop ends the wait early.
void waitSeconds(Engine& e) {
    if (trimBlanks(e.objectOperand).isEmpty()) {
        e.reportError(36, kStyleInfo);
        return;
    }
    const double seconds = static_cast<float>(e.evaluateNumber(e.objectOperand));
    // A wait beyond any clock's reach lasts until the program stops; nothing
    // is converted out of range.
    const double ms = seconds * 1000.0;
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (!(ms < 4.0e18)) {
        if (std::isnan(ms)) return;
    } else {
        deadline = QDeadlineTimer(ms > 0 ? static_cast<qint64>(ms) : 0);
    }
    while (!deadline.hasExpired() && !e.stopRequested) {
        const qint64 left = deadline.remainingTime();
        waitForEvents(e, static_cast<int>(std::clamp<qint64>(left, 0, 10)));
    }
}

// «待機»: window events run until the program is stopped.
void waitForStop(Engine& e) {
    e.objects().installMessageHooks();
    while (!e.stopRequested) waitForEvents(e, 20);
}

void pause(Engine& e) {
    e.processEvents();
}

// «終了» ends the program; «ウィンドウズを終了» shuts the system down.
void endProgram(Engine& e) {
    if (trimBlanks(e.objectOperand).isEmpty()) {
        e.stopRequested = true;
        e.setFlow({FlowKind::Stop});
        return;
    }
    endSessionStatement(e, SessionEnd::ShutDown);
}

const StatementEntry kStatements[] = {
    {2, repeat},      {17, leave},       {46, branch}, {12, jump},
    {6, waitSeconds}, {11, waitForStop}, {7, pause},   {10, endProgram},
};

}  // namespace

void registerControlFlowHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

bool isLeaveHandler(StatementHandler handler) {
    return handler == leave;
}

FlowKind leaveKindOf(const ParsedStatement& p) {
    if (!p.objectOperand.isEmpty()) return leaveKindOfWord(p.objectOperand);
    OperandTexts texts{p.objectOperand, p.targetOperand, QString(), p.statementText};
    return leaveKindOfWord(extractOperands(texts, {QStringLiteral("から")}).value(0));
}

}  // namespace vel
