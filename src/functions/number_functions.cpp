#include "functions/functions.h"

namespace vel {

void registerNumberFunctions(HandlerTables& t) { (void)t; }

}  // namespace vel
