// Statements that move the flow of a script: the loop "繰り返", leaving blocks
// and procedures, the branch "分岐", jumps to labels, waiting and ending.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "core/engine.h"
#include "statements/system.h"

namespace vel {

namespace {

const QString kProcedureEnd = QStringLiteral("終わり");

bool mentionsLoop(const QString& line) {
    return line.contains(QStringLiteral("繰り返")) || line.contains(QStringLiteral("くりかえ"));
}
bool isLoopEnd(const QString& line) {
    return mentionsLoop(line) && line.contains(QStringLiteral("終わり"));
}
// A block loop line: a loop statement without a を operand (its body follows).
bool isBlockLoopOpener(const QString& line) {
    return mentionsLoop(line) && !line.contains(QStringLiteral("終わり")) &&
           !line.startsWith(QStringLiteral("もし")) &&
           findLastTopLevel(line, QStringLiteral("を")) == 0;
}

// The end line of the block loop opened at `opener`, matched with nesting;
// a procedure's "終わり" line when the block ends there; -1 past the end.
int findLoopEnd(const Engine& e, int opener) {
    int depth = 0;
    for (int i = opener + 1; i < e.programLines.size(); ++i) {
        const QString& line = e.programLines[i];
        if (line == kProcedureEnd) return i;
        if (isLoopEnd(line)) {
            if (depth == 0) return i;
            --depth;
        } else if (isBlockLoopOpener(line)) {
            ++depth;
        }
    }
    return -1;
}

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

struct LoopRun {
    bool block = false;
    int first = 0;  // block: first body line
    int end = 0;    // block: end line (exclusive)
    QString statement;
};

// One pass over the body. Returns false when the loop must end.
bool runPass(Engine& e, const LoopRun& loop) {
    if (!loop.block) {
        e.runComnd(loop.statement);
        return !(e.stopRequested || e.leaveProcedure || e.leaveLoop);
    }
    for (int j = loop.first; j < loop.end;) {
        if (e.stopRequested) return false;
        if (e.leaveProcedure || e.leaveLoop) break;
        e.currentLineCell() = j;
        // Label lines are jump targets, not statements.
        if (!e.programLines[j].endsWith(u'：')) e.runComnd(e.programLines[j]);
        if (e.jumpTaken) {
            const int target = e.currentLineCell();
            // A jump to a label outside the body leaves the loop there.
            if (target < loop.first || target >= loop.end) return false;
            e.jumpTaken = false;
            j = target + 1;
        } else {
            ++j;
        }
    }
    return !(e.stopRequested || e.leaveProcedure || e.leaveLoop);
}

// «［counter に］［start から］［end まで|count 回］［「statement」を］繰り返す»
void repeat(Engine& e) {
    e.leaveProcedure = false;
    e.leaveLoop = false;
    // A flag left over from an earlier statement would read as a jump out.
    e.jumpTaken = false;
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
    QString counter = target;
    if (niText == eternal) {
        openEnded = true;
    } else if (target == eternal) {
        openEnded = true;
        counter = niText;
    } else if (statement.startsWith(eternal)) {
        openEnded = true;
    } else if (countText.isEmpty() && endText.isEmpty()) {
        e.reportError(35, kStyleInfo);
        return;
    }
    if (counter == eternal) counter.clear();
    const double count = countText.isEmpty() ? 0 : roundHalfEven(e.evaluateNumber(countText));
    double endValue = -1;
    const bool hasEnd = !endText.isEmpty();
    if (hasEnd) {
        openEnded = true;
        endValue = roundHalfEven(e.evaluateNumber(endText));
    }

    double startValue = 0;
    if (!counter.isEmpty()) {
        if (!startText.isEmpty()) {
            startValue = e.evaluateNumber(startText);
        } else {
            const QString current = e.getVariable(counter);
            startValue = current == kNotFound ? 0 : toNumber(current);
        }
        e.setVariable(counter, formatNumber(startValue));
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
        const int end = findLoopEnd(e, opener);
        if (end < 0 || e.programLines[end] == kProcedureEnd) {
            e.reportError(QStringLiteral("「繰り返し終わり」がありません。"), kStyleWarning);
            // Never run past the program or the procedure: stop before its end.
            e.currentLineCell() = (end < 0 ? e.programLines.size() : end) - 1;
            e.jumpTaken = true;
            e.leaveLoop = false;
            return;
        }
        loop.end = end;
    }

    // A counter that starts beyond its end value runs no pass.
    const bool skip =
        (hasEnd && !counter.isEmpty() && startValue > endValue) || (!openEnded && count <= 0);
    if (!skip) {
        if (openEnded) {
            // Window events run between passes; a hundred times a second is
            // as often as anyone can tell, and costs loops nothing.
            QElapsedTimer sinceEvents;
            sinceEvents.start();
            while (runPass(e, loop)) {
                if (sinceEvents.elapsed() >= 10) {
                    e.processEvents();
                    sinceEvents.restart();
                }
                if (!counter.isEmpty()) {
                    const double v = toNumber(e.getVariable(counter));
                    e.setVariable(counter, formatNumber(v + 1));
                    if (hasEnd ? v >= endValue : v == endValue) break;
                }
            }
        } else {
            for (double k = 0; k < count; ++k) {
                if (!runPass(e, loop)) break;
                if (!counter.isEmpty())
                    e.setVariable(counter, formatNumber(toNumber(e.getVariable(counter)) + 1));
            }
        }
    }
    // After a jump out of the body the pointer stays on the label.
    if (loop.block && !e.stopRequested && !e.jumpTaken) {
        e.currentLineCell() = loop.end;
        e.jumpTaken = true;
    }
    e.leaveLoop = false;
}

// «繰り返しを抜ける», «もしを抜ける», «手順から抜ける»
void leave(Engine& e) {
    QString word = e.objectOperand;
    if (word.isEmpty()) word = e.extractParticleOperand(QStringLiteral("から"));
    if (word == QStringLiteral("もし"))
        e.leaveIf = true;
    else if (word == QStringLiteral("繰り返し") || word == QStringLiteral("くりかえし"))
        e.leaveLoop = true;
    else
        e.leaveProcedure = true;
}

bool isBranchEnd(const QString& line) {
    return line == QStringLiteral("分岐終わり") || line == kProcedureEnd;
}
bool isBranchOpener(const QString& line) {
    return line.endsWith(QStringLiteral("分岐")) && !line.startsWith(QStringLiteral("もし"));
}

// Moves past the lines of a nested branch opened at `i`; returns its end line.
int skipNestedBranch(const Engine& e, int i) {
    int depth = 0;
    for (int k = i + 1; k < e.programLines.size(); ++k) {
        const QString& line = e.programLines[k];
        if (line == kProcedureEnd) return k - 1;
        if (line == QStringLiteral("分岐終わり")) {
            if (depth == 0) return k;
            --depth;
        } else if (isBranchOpener(line)) {
            ++depth;
        }
    }
    return e.programLines.size() - 1;
}

// True when `target` lies outside the branch opened at `opener`.
bool jumpLeavesBranch(const Engine& e, int opener, int target) {
    if (target <= opener) return true;
    for (int k = opener + 1; k < e.programLines.size(); ++k) {
        const QString& line = e.programLines[k];
        if (isBranchOpener(line)) {
            k = skipNestedBranch(e, k);
        } else if (isBranchEnd(line)) {
            return target >= k;
        }
        if (k >= target) return false;
    }
    return false;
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

// «値で分岐» … «○○の場合» … «他の場合» … «分岐終わり»
void branch(Engine& e) {
    QString subject = e.targetOperand;
    if (subject.isEmpty()) subject = e.extractParticleOperand(QStringLiteral("で"));
    if (subject.isEmpty()) subject = e.objectOperand;
    QString value = e.evaluateValue(subject);
    const bool numeric = isNumeric(value);
    if (numeric) value = formatNumber(roundHalfEven(toNumber(value)));
    int& cell = e.currentLineCell();
    const int opener = cell;
    const int last = e.programLines.size() - 1;
    int i = cell + 1;
    int chosen = -1;
    for (; i <= last; ++i) {
        const QString line = e.programLines[i];
        if (isBranchEnd(line)) break;
        if (isBranchOpener(line)) {
            i = skipNestedBranch(e, i);
            continue;
        }
        if (line == QStringLiteral("他の場合")) {
            chosen = i;
            break;
        }
        if (line.endsWith(QStringLiteral("の場合")) &&
            caseMatches(e, line.left(line.size() - 3), value, numeric)) {
            chosen = i;
            break;
        }
    }
    if (chosen >= 0) {
        for (i = chosen + 1; i <= last;) {
            const QString line = e.programLines[i];
            if (isBranchEnd(line)) break;
            if (line.endsWith(QStringLiteral("の場合"))) {
                // The chosen case is over: pass over the rest to the end line.
                for (; i <= last && !isBranchEnd(e.programLines[i]); ++i)
                    if (isBranchOpener(e.programLines[i])) i = skipNestedBranch(e, i);
                break;
            }
            e.currentLineCell() = i;
            if (!line.endsWith(u'：')) e.runComnd(line);
            if (e.stopRequested) return;
            if (e.jumpTaken) {
                // A jump to a label outside the branch leaves it there.
                if (jumpLeavesBranch(e, opener, e.currentLineCell())) return;
                e.jumpTaken = false;
                i = e.currentLineCell() + 1;
            } else {
                ++i;
            }
            if (e.leaveProcedure || e.leaveLoop || e.leaveIf) {
                for (; i <= last && !isBranchEnd(e.programLines[i]); ++i)
                    if (isBranchOpener(e.programLines[i])) i = skipNestedBranch(e, i);
                break;
            }
        }
    }
    if (i > last) {
        e.reportError(QStringLiteral("「分岐終わり」がありません。"), kStyleWarning);
        i = last;
    } else if (e.programLines[i] == kProcedureEnd) {
        // Leave the procedure's end line to the procedure runner.
        --i;
    }
    e.currentLineCell() = i;
    e.jumpTaken = true;
}

// «ラベルへ飛べ»: continues after the label line.
void jump(Engine& e) {
    QString label = e.targetOperand;
    if (label.isEmpty()) label = e.objectOperand;
    if (!label.endsWith(u'：')) label += u'：';
    for (int i = 1; i < e.programLines.size(); ++i) {
        if (e.programLines[i] == label) {
            e.currentLineCell() = i;
            if (e.lineIndexProc != 0) e.jumpTaken = true;
            return;
        }
    }
    e.reportError(29, kStyleError, label);
}

// «秒数を待て»: waits while window events run; a stop ends the wait early.
void waitSeconds(Engine& e) {
    if (trimBlanks(e.objectOperand).isEmpty()) {
        e.reportError(36, kStyleInfo);
        return;
    }
    const float seconds = static_cast<float>(e.evaluateNumber(e.objectOperand));
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000.0f));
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

}  // namespace vel
