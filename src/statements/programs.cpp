// Starting other programs: «「メモ帳」を起動» and «「sort a.txt」を起動して待».
// Nothing goes through a shell; それ becomes the process id, the task number
// that «「abc」を（それ）に入力» types into.
#include "platform/programs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "core/engine.h"
#include "core/textops.h"
#include "statements/system.h"

namespace vel {

namespace {

constexpr int kWaitRoundMs = 20;

// The program a command names, or a report (201, 209) and nothing.
bool resolveOrReport(Engine& e, const QString& commandText, ProgramCommand* command) {
    *command = resolveCommand(commandText);
    switch (command->failure) {
        case StartFailure::None:
            return true;
        case StartFailure::NotProgram:
            e.reportError(209, kStyleError, commandText);
            return false;
        case StartFailure::NotFound:
        case StartFailure::Other:
            break;
    }
    e.reportError(201, kStyleError, commandText);
    return false;
}

void reportStartFailure(Engine& e, const QString& commandText, const QString& why) {
    e.pendingPlatformError = commandText + QStringLiteral("\r\n") + why;
    e.reportError(999, kStyleError);
}

// Lets window events run until the program ends or the run is stopped: one
// round lasts until the program's end or 20 ms, whichever comes first.
void waitForProgram(Engine& e, const WaitedProgram& program) {
    while (program.running() && !e.stopRequested) {
        e.processEvents();
        if (!QCoreApplication::instance()) {
            program.process()->waitForFinished(kWaitRoundMs);
            continue;
        }
        QEventLoop loop;
        QObject::connect(program.process(), &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWaitRoundMs, &loop, &QEventLoop::quit);
        if (program.running()) loop.exec();
    }
}

// «「メモ帳」を起動», «「xdg-open 資料.pdf」を起動»
void startProgram(Engine& e) {
    if (!e.guard()) return;
    const QString commandText = e.evaluateWithTable(203, e.objectOperand);
    ProgramCommand command;
    if (!resolveOrReport(e, commandText, &command)) return;
    const StartedProgram started = startDetached(command);
    if (started.pid <= 0) {
        reportStartFailure(e, commandText, started.error);
        return;
    }
    e.lastResult = QString::number(started.pid);
}

// «「convert a.bmp a.png」を起動して待»: the program's exit status is its own
// business; "終了" in an event procedure ends the wait and leaves it running.
void startAndWait(Engine& e) {
    if (!e.guard()) return;
    const QString commandText = e.evaluateValue(e.objectOperand);
    ProgramCommand command;
    if (!resolveOrReport(e, commandText, &command)) return;
    WaitedProgram program(command);
    if (!program.started()) {
        reportStartFailure(e, commandText, program.error());
        return;
    }
    e.lastResult = QString::number(program.pid());
    waitForProgram(e, program);
    // Event procedures that ran during the wait may have used それ.
    e.lastResult = QString::number(program.pid());
}

const StatementEntry kStatements[] = {{4, startProgram}, {5, startAndWait}};

}  // namespace

void registerProgramHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
