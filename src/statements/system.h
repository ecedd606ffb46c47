// System statements.
#pragma once

#include "core/vocabulary.h"
#include "platform/session.h"

namespace vel {

class Engine;

// «ウィンドウズを再起動» and the like: only the operand "ウィンドウズ" ends the
// session, after the security guard. False when the operand is another word.
bool endSessionStatement(Engine& e, SessionEnd how);
// Includes the program statements "起動" and "起動して待".
void registerSystemHandlers(HandlerTables& t);
void registerProgramHandlers(HandlerTables& t);

}  // namespace vel
