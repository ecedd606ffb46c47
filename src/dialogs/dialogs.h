// Handler group of the dialogs: "選択" and the text-box statements of the
// find and replace dialog.
#pragma once

#include "core/vocabulary.h"

namespace vel {

void registerDialogHandlers(HandlerTables& t);

}  // namespace vel
