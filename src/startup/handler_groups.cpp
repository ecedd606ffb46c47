/*
 * Installs the core groups first, then the window layer's.
 */
#include "startup/handler_groups.h"

namespace vel {

void installHandlerGroups(Engine& engine) {
    installCoreHandlerGroups(engine);
    installWindowHandlerGroups(engine);
}

}  // namespace vel
