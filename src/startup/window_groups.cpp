/*
 * Gathers the window layer's handler groups into the engine and builds its object layer. The
 * plugin's installHandlers and createObjectLayer forward to these two functions, and WindowSession
 * calls them in that order once the plugin has loaded.
 */
#include "dialogs/dialogs.h"
#include "dialogs/progress_dialog.h"
#include "graphics/graphics.h"
#include "media/media.h"
#include "media/melody.h"
#include "objects/sendkeys.h"
#include "objects/system_info.h"
#include "startup/handler_groups.h"
#include "statements/desktop_items.h"

namespace vel {

// Groups passed to addHandlers fill the engine's tables; the install calls are handed the engine
// itself.
void installWindowHandlerGroups(Engine& engine) {
    engine.addHandlers(registerSystemInfoFunctions);
    engine.addHandlers(registerDrawingHandlers);
    engine.addHandlers(registerComposeHandlers);
    engine.addHandlers(registerPictureHandlers);
    engine.addHandlers(registerTurtleHandlers);
    engine.addHandlers(media::registerMediaHandlers);
    engine.addHandlers(media::registerMelodyHandlers);
    media::installMedia(engine);
    installObjectHandlers(engine);
    installDesktopItems(engine);
    engine.addHandlers(registerDialogHandlers);
    installProgressWindows();
}

std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine) {
    return makeObjectLayer(engine);
}

}  // namespace vel
