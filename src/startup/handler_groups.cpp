#include "startup/handler_groups.h"

#include "functions/functions.h"
#include "graphics/graphics.h"
#include "statements/display.h"

namespace vel {

QString versionText() { return QStringLiteral("0.952.1"); }

void installHandlerGroups(Engine& engine) {
    engine.addHandlers(registerDisplayHandlers);
    engine.addHandlers(registerTextFunctions);
    engine.addHandlers(registerDateTimeFunctions);
    engine.addHandlers(registerNumberFunctions);
    engine.addHandlers(registerDrawingHandlers);
    engine.addHandlers(registerComposeHandlers);
    engine.addHandlers(registerPictureHandlers);
    engine.addHandlers(registerTurtleHandlers);
}

std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine) {
    (void)engine;
    return nullptr;
}

}  // namespace vel
