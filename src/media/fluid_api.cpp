#include "media/fluid_api.h"

#include "platform/lazy_library.h"

namespace vel::media {

const FluidApi& fluid() {
    // The soname of FluidSynth 2.2 and later.
    static const FluidApi api = openLibraryTable<FluidApi>(
        "libfluidsynth.so.3",
        [](LazyLibrary& library, FluidApi& api) { VEL_FLUID_FUNCTIONS(VEL_LIBRARY_RESOLVE) });
    return api;
}

}  // namespace vel::media
