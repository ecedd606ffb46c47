// The handler groups of the run time. The language's own groups (text,
// numbers, files, archives, transfers, programs, settings) come with the
// executable; the window layer's (windows and controls, drawing, media,
// dialogs) come with it only where it is loaded.
#pragma once

#include <memory>

#include "core/engine.h"

namespace vel {

QString versionText();
// The groups that need no window system.
void installCoreHandlerGroups(Engine& engine);
// The window layer's groups.
void installWindowHandlerGroups(Engine& engine);
// Both, for a program that has the window layer built in.
void installHandlerGroups(Engine& engine);
// The object layer of this build; the engine uses it until it is destroyed.
std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine);

}  // namespace vel
