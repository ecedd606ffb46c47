#include "media/mci/cdio_api.h"

#include "platform/lazy_library.h"

namespace vel::media::mci {

const CdioApi& cdio() {
    static const CdioApi api = [] {
        CdioApi a;
        // The soname of libcdio 2.1 (Debian 12).
        LazyLibrary library("libcdio.so.19");
#define VEL_CDIO_RESOLVE(name) library.resolve(#name, a.name);
        VEL_CDIO_FUNCTIONS(VEL_CDIO_RESOLVE)
#undef VEL_CDIO_RESOLVE
        a.missing = library.missing();
        return a;
    }();
    return api;
}

}  // namespace vel::media::mci
