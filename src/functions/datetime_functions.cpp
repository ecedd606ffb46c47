#include "functions/functions.h"

namespace vel {

void registerDateTimeFunctions(HandlerTables& t) { (void)t; }

}  // namespace vel
