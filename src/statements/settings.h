// Settings statements: the registry store, settings files and the script's own
// settings area ("設定", the function "設定", the registry and settings-file
// forms of "削除"), and the system items that name the settings file and the
// dictionary.
#pragma once

#include "core/vocabulary.h"

namespace vel {

class Engine;

// The registry and settings-file forms of "削除": true when the object operand
// is one of them (and the statement was carried out or reported), false when
// it is for the file statement to handle.
bool deleteSettingsBranch(Engine& e);
void registerSettingsHandlers(HandlerTables& t);

}  // namespace vel
