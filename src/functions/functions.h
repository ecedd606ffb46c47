// Handler groups of the built-in functions.
#pragma once

#include "core/vocabulary.h"

namespace vel {

void registerTextFunctions(HandlerTables& t);      // text, lists, formats, kana
void registerDateTimeFunctions(HandlerTables& t);  // date and time
void registerNumberFunctions(HandlerTables& t);    // numbers, statistics, bits
void registerFileFunctions(HandlerTables& t);      // reading files, file facts and lists
void registerFolderFunctions(HandlerTables& t);    // well-known folders, size texts
void registerSystemFunctions(HandlerTables& t);    // colours, version, environment

}  // namespace vel
