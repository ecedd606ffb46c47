// How statements of the language core reach the find and replace dialog
// without linking the Qt layer: the selection window (a child of the object
// layer named "velSelectionWindow") offers ShowFind as an invokable method.
// QtCore only, so any handler may include it.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include "core/engine.h"

namespace vel {

// Opens the find dialog (replacement null) or the replace dialog on `box` and
// returns once the user has closed it. False when `box` is no text box or
// rich text box (the caller then goes on with its other branches), or when
// the engine has no dialog layer.
inline bool openTextBoxFind(Engine& e, QObject* box, const QString& findText,
                            const QString* replacement = nullptr) {
    auto* layer = dynamic_cast<QObject*>(&e.objects());
    QObject* dialogs =
        layer ? layer->findChild<QObject*>(QStringLiteral("velSelectionWindow")) : nullptr;
    bool opened = false;
    if (!dialogs || !box) return false;
    QMetaObject::invokeMethod(dialogs, "ShowFind", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                              Q_ARG(QObject*, box), Q_ARG(QString, findText),
                              Q_ARG(bool, replacement != nullptr),
                              Q_ARG(QString, replacement ? *replacement : QString()));
    return opened;
}

}  // namespace vel
