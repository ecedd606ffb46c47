#include "platform/plugin_path.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace vel {

QString velmoraPluginPath(const char* name) {
    // The window layer is loaded before any application object exists on a
    // desktop, and the application's own answer needs one.
    const QString app = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString& dir : {app, app + QStringLiteral("/.."),
                               app + QStringLiteral("/../" VELMORA_PLUGIN_RELATIVE_DIR),
                               QStringLiteral(VELMORA_PLUGIN_INSTALL_DIR)}) {
        const QString candidate = dir + u'/' + QLatin1String(name);
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

void* velmoraPluginEntry(const char* name, const char* symbol, QString* problem,
                         bool shareSymbols) {
    const QString path = velmoraPluginPath(name);
    if (path.isEmpty()) {
        if (problem) *problem = QLatin1String(name) + QStringLiteral(" is not installed");
        return nullptr;
    }
    // Stays loaded: what it made lives as long as the run.
    QLibrary plugin(path);
    if (shareSymbols) plugin.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!plugin.load()) {
        if (problem) *problem = plugin.errorString();
        return nullptr;
    }
    void* entry = reinterpret_cast<void*>(plugin.resolve(symbol));
    if (!entry && problem) *problem = plugin.errorString();
    return entry;
}

}  // namespace vel
