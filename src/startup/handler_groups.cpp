#include "startup/handler_groups.h"

#include "dialogs/dialogs.h"
#include "dialogs/progress_dialog.h"
#include "functions/functions.h"
#include "graphics/graphics.h"
#include "media/media.h"
#include "media/melody.h"
#include "objects/sendkeys.h"
#include "objects/system_info.h"
#include "statements/data.h"
#include "statements/desktop.h"
#include "statements/desktop_items.h"
#include "statements/display.h"
#include "statements/files.h"
#include "statements/settings.h"
#include "statements/system.h"

namespace vel {

QString versionText() {
    return QStringLiteral("0.952.1");
}

void installHandlerGroups(Engine& engine) {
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
    engine.addHandlers(registerSystemInfoFunctions);
    engine.addHandlers(registerDrawingHandlers);
    engine.addHandlers(registerComposeHandlers);
    engine.addHandlers(registerPictureHandlers);
    engine.addHandlers(registerTurtleHandlers);
    engine.addHandlers(media::registerMediaHandlers);
    engine.addHandlers(media::registerMelodyHandlers);
    media::installMedia(engine);
    installObjectHandlers(engine);
    engine.addHandlers(registerDataHandlers);
    engine.addHandlers(registerSortHandlers);
    engine.addHandlers(registerSettingsHandlers);
    installDesktopItems(engine);
    engine.addHandlers(registerDialogHandlers);
    installProgressWindows();
}

std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine) {
    return makeObjectLayer(engine);
}

}  // namespace vel
