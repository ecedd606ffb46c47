// Finds and loads the WebEngine plugin. Qt WebEngine brings a browser's worth
// of libraries; linked into the executable they were loaded and relocated at
// every start of every script, so they come in only when a script shows a
// page with them.
#include "objects/runtime_browser.h"
#include "platform/plugin_path.h"

namespace vel {

namespace {

const char kPluginName[] = "libvelmora_webengine.so";

MakeWebPageEngine entryPoint() {
    static const MakeWebPageEngine make = []() -> MakeWebPageEngine {
        if (velmoraPluginPath(kPluginName).isEmpty()) return nullptr;
        QString problem;
        void* entry = velmoraPluginEntry(kPluginName, "velmoraMakeWebPageEngine", &problem);
        if (!entry) qWarning("velmora: %s", qPrintable(problem));
        return reinterpret_cast<MakeWebPageEngine>(entry);
    }();
    return make;
}

}  // namespace

bool webEngineBuilt() {
    return !velmoraPluginPath(kPluginName).isEmpty();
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
