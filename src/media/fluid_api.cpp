#include "media/fluid_api.h"

#include "platform/lazy_library.h"

namespace vel::media {

const FluidApi& fluid() {
    static const FluidApi api = [] {
        FluidApi a;
        // The soname of FluidSynth 2.2 and later.
        LazyLibrary library("libfluidsynth.so.3");
#define VEL_FLUID_RESOLVE(name) library.resolve(#name, a.name);
        VEL_FLUID_FUNCTIONS(VEL_FLUID_RESOLVE)
#undef VEL_FLUID_RESOLVE
        a.missing = library.missing();
        return a;
    }();
    return api;
}

}  // namespace vel::media
