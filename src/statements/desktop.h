// What file and system statements need from the desktop that the language core
// cannot reach itself (it links QtCore only): the clipboard. The Qt layer
// fills these in when it installs its handlers; without it they stay empty.
#pragma once

#include <QString>
#include <functional>

#include "core/vocabulary.h"

namespace vel {

class Engine;

struct DesktopAccess {
    std::function<QString()> clipboardText;
    std::function<void(const QString&)> setClipboardText;
};

DesktopAccess& desktopAccess();
// Puts a text on the clipboard when there is one.
void setClipboardText(Engine& e, const QString& text);

// «…の関連付けを削除»: removes the association a script made for an extension.
void removeAssociation(Engine& e, const QString& operand);

void registerFileOperationHandlers(HandlerTables& t);
void registerShellHandlers(HandlerTables& t);
void registerTransferHandlers(HandlerTables& t);
void registerArchiveHandlers(HandlerTables& t);

}  // namespace vel
