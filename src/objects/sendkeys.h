// Send-keys notation, and the installation of the object layer into an engine.
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "core/engine.h"

namespace vel {

struct SentKey {
    int key = 0;  // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// The keys a send-keys text types, in order; *ok is false for a bad brace name.
QList<SentKey> parseSendKeys(const QString& text, bool* ok);

// The Qt object layer for an engine (set as the engine's layer).
std::unique_ptr<ObjectLayer> makeObjectLayer(Engine& engine);
// The statement and function handlers of windows, controls and events.
void installObjectHandlers(Engine& engine);

}  // namespace vel
