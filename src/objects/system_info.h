// System and screen functions that need the window system.
#pragma once

#include <QStringList>

#include "core/vocabulary.h"

namespace vel {

// The titles of the session's top-level windows without an owner, in the
// window manager's stacking order; false when there is no X11 window manager
// list to read.
bool x11ClientTitles(QStringList* titles);

void registerSystemInfoFunctions(HandlerTables& t);

}  // namespace vel
