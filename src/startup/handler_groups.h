// Every handler group of the run time, installed into one engine, and the
// object layer that gives scripts their windows.
#pragma once

#include <memory>

#include "core/engine.h"

namespace vel {

QString versionText();
void installHandlerGroups(Engine& engine);
// The object layer of this build; the engine uses it until it is destroyed.
std::unique_ptr<ObjectLayer> createObjectLayer(Engine& engine);

}  // namespace vel
