// Statements around procedure calls: declaring new statement words, running
// another script as a sub-program, including a procedure library, and calling
// functions of shared libraries.
#include "core/engine.h"

namespace vel {

void registerProcedureHandlers(HandlerTables& t) { (void)t; }

}  // namespace vel
