#include "functions/functions.h"
#include "startup/handler_groups.h"
#include "statements/data.h"
#include "statements/desktop.h"
#include "statements/display.h"
#include "statements/files.h"
#include "statements/settings.h"
#include "statements/system.h"

namespace vel {

QString versionText() {
    return QStringLiteral("0.952.1");
}

void installCoreHandlerGroups(Engine& engine) {
    engine.addHandlers(registerDisplayHandlers);
    engine.addHandlers(registerFileHandlers);
    engine.addHandlers(registerFileOperationHandlers);
    engine.addHandlers(registerShellHandlers);
    engine.addHandlers(registerTransferHandlers);
    engine.addHandlers(registerArchiveHandlers);
    engine.addHandlers(registerSystemHandlers);
    engine.addHandlers(registerTextFunctions);
    engine.addHandlers(registerDateTimeFunctions);
    engine.addHandlers(registerNumberFunctions);
    engine.addHandlers(registerFileFunctions);
    engine.addHandlers(registerFolderFunctions);
    engine.addHandlers(registerSystemFunctions);
    engine.addHandlers(registerDataHandlers);
    engine.addHandlers(registerSortHandlers);
    engine.addHandlers(registerSettingsHandlers);
}

}  // namespace vel
