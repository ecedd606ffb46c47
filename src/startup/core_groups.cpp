/*
 * Gives the version text and registers, in one addHandlers call, the handler groups that need no
 * window system. main calls installCoreHandlerGroups in console and window mode alike, before any
 * window layer adds its own groups.
 */
#include "functions/functions.h"
#include "startup/handler_groups.h"
#include "statements/data.h"
#include "statements/desktop.h"
#include "statements/display.h"
#include "statements/files.h"
#include "statements/settings.h"
#include "statements/system.h"

namespace vel {

// --version prints this as "Velmora 0.952.1".
QString versionText() {
    return QStringLiteral("0.952.1");
}

void installCoreHandlerGroups(Engine& engine) {
    engine.addHandlers({
        registerDisplayHandlers,
        registerFileHandlers,
        registerFileOperationHandlers,
        registerShellHandlers,
        registerTransferHandlers,
        registerArchiveHandlers,
        registerSystemHandlers,
        registerTextFunctions,
        registerDateTimeFunctions,
        registerNumberFunctions,
        registerFileFunctions,
        registerFolderFunctions,
        registerSystemFunctions,
        registerDataHandlers,
        registerSortHandlers,
        registerSettingsHandlers,
    });
}

}  // namespace vel
