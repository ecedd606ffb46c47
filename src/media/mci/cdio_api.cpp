#include "media/mci/cdio_api.h"

#include "platform/lazy_library.h"

namespace vel::media::mci {

const CdioApi& cdio() {
    // The soname of libcdio 2.1 (Debian 12).
    static const CdioApi api = openLibraryTable<CdioApi>(
        "libcdio.so.19",
        [](LazyLibrary& library, CdioApi& api) { VEL_CDIO_FUNCTIONS(VEL_LIBRARY_RESOLVE) });
    return api;
}

}  // namespace vel::media::mci
