// System statements: restarting, logging off and shutting down the system.
// A request that fails or is refused is reported; after a request that was
// made, the script runs on until the system ends it.
#include "statements/system.h"

#include "core/engine.h"

namespace vel {

bool endSessionStatement(Engine& e, SessionEnd how) {
    if (e.objectOperand != QStringLiteral("ウィンドウズ")) return false;
    if (!e.guard()) return true;
    // A packed program's extracted files belong deleted here, before the
    // request, which may end this process; packed programs are not read yet.
    const SessionRequest r = endSession(how);
    if (!r.ok) {
        e.pendingPlatformError = r.message;
        e.reportError(999, kStyleError);
    }
    return true;
}

namespace {

void restart(Engine& e) {
    endSessionStatement(e, SessionEnd::Restart);
}
void logOff(Engine& e) {
    endSessionStatement(e, SessionEnd::LogOff);
}
void forcedLogOff(Engine& e) {
    endSessionStatement(e, SessionEnd::ForcedLogOff);
}

const StatementEntry kStatements[] = {{300, restart}, {301, logOff}, {302, forcedLogOff}};

}  // namespace

void registerSystemHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    registerProgramHandlers(t);
}

}  // namespace vel
