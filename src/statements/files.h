// File statements.
#pragma once

#include "core/vocabulary.h"

namespace vel {

class Engine;

// Writes a text file, replacing it: in the system code page, or as EUC-JP
// ("ＥＵＣ") or ISO-2022-JP ("ＪＩＳ") when an encoding word is given. Reports
// failures (202 bad name, 203 not written) and returns false.
bool saveTextFile(Engine& e, const QString& text, const QString& encodingWord, const QString& path);
void registerFileHandlers(HandlerTables& t);

}  // namespace vel
