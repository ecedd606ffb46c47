#include "media/fluid_api.h"

#include <dlfcn.h>

namespace vel::media {

const FluidApi& fluid() {
    static const FluidApi api = [] {
        FluidApi a;
        // The soname of FluidSynth 2.2 and later.
        void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            a.missing = QString::fromLocal8Bit(dlerror());
            return a;
        }
#define VEL_FLUID_RESOLVE(name)                                         \
    a.name = reinterpret_cast<decltype(a.name)>(dlsym(library, #name)); \
    if (!a.name && a.missing.isEmpty()) a.missing = QStringLiteral(#name);
        VEL_FLUID_FUNCTIONS(VEL_FLUID_RESOLVE)
#undef VEL_FLUID_RESOLVE
        return a;
    }();
    return api;
}

}  // namespace vel::media
