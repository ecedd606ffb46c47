// File statements.
#pragma once

#include "core/vocabulary.h"
#include "platform/safe_write.h"

namespace vel {

class Engine;

// Writes a text file, replacing it: in the system code page (UTF-8 when the
// text holds a character the code page lacks), or as EUC-JP ("ＥＵＣ") or
// ISO-2022-JP ("ＪＩＳ"). Reports failures (202 bad place, 203 not written)
// and returns false; the old file is then as it was.
bool saveTextFile(Engine& e, const QString& text, const QString& encodingWord, const QString& path);
// Reports a failed write: 202 with the path for a bad place, else 203 with the
// system's reason. True when the write succeeded.
bool reportWriteResult(Engine& e, const WriteResult& r, const QString& rawPath);
void registerFileHandlers(HandlerTables& t);

}  // namespace vel
