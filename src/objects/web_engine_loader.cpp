// Finds and loads the WebEngine plugin. Qt WebEngine brings a browser's worth
// of libraries; linked into the executable they were loaded and relocated at
// every start of every script, so they come in only when a script shows a
// page with them.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include "objects/runtime_browser.h"

namespace vel {

namespace {

const char kPluginName[] = "libvelmora_webengine.so";

// Beside the executable (the build folder), one folder up (tests run from a
// folder of their own in it) and the installed library folder; never a
// folder the environment or the current folder names.
QString pluginPath() {
    static const QString path = [] {
        const QString app = QCoreApplication::applicationDirPath();
        for (const QString& dir :
             {app, app + QStringLiteral("/.."), QStringLiteral(VELMORA_PLUGIN_INSTALL_DIR)}) {
            const QString candidate = dir + u'/' + QLatin1String(kPluginName);
            if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
        }
        return QString();
    }();
    return path;
}

MakeWebPageEngine entryPoint() {
    static const MakeWebPageEngine make = []() -> MakeWebPageEngine {
        if (pluginPath().isEmpty()) return nullptr;
        QLibrary plugin(pluginPath());
        if (!plugin.load()) {
            qWarning("velmora: %s", qPrintable(plugin.errorString()));
            return nullptr;
        }
        return reinterpret_cast<MakeWebPageEngine>(plugin.resolve("velmoraMakeWebPageEngine"));
    }();
    return make;
}

}  // namespace

bool webEngineBuilt() {
    return !pluginPath().isEmpty();
}

std::unique_ptr<PageEngine> makeWebPageEngine(VELBrowser* owner, PageEvents events) {
    const MakeWebPageEngine make = entryPoint();
    if (!make) return nullptr;
    QPointer<VELBrowser> browser(owner);
    return std::unique_ptr<PageEngine>(make(owner, events, [browser](const QUrl& at) {
        if (browser) browser->fallBack(at);
    }));
}

}  // namespace vel
