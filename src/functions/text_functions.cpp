#include "functions/functions.h"

namespace vel {

void registerTextFunctions(HandlerTables& t) { (void)t; }

}  // namespace vel
