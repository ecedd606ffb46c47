/*
 * Finds a plugin library by file name and returns one exported symbol from it. velmoraPluginPath
 * tries the application directory, its parent, a build-relative directory and the install
 * directory in that order, giving the first existing file as a canonical path or an empty string.
 * velmoraPluginEntry loads that path and resolves the symbol.
 */
#include "objects/plugin_path.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace vel {

QString velmoraPluginPath(const char* name) {
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& dir : {app, app + QStringLiteral("/.."),
                               app + QStringLiteral("/../" VELMORA_PLUGIN_RELATIVE_DIR),
                               QStringLiteral(VELMORA_PLUGIN_INSTALL_DIR)}) {
        const QString candidate = dir + u'/' + QLatin1String(name);
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

void* velmoraPluginEntry(const char* name, const char* symbol, QString* problem) {
    const QString path = velmoraPluginPath(name);
    if (path.isEmpty()) {
        if (problem) *problem = QLatin1String(name) + QStringLiteral(" is not installed");
        return nullptr;
    }
    // Stays loaded: what it made lives as long as the run.
    QLibrary plugin(path);
    // Each failure returns null and, when problem is given, writes the reason into it.
    if (!plugin.load()) {
        if (problem) *problem = plugin.errorString();
        return nullptr;
    }
    void* entry = reinterpret_cast<void*>(plugin.resolve(symbol));
    // A library that loads but lacks the symbol also returns null, with Qt's error text.
    if (!entry && problem) *problem = plugin.errorString();
    return entry;
}

}  // namespace vel
