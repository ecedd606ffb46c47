#include "platform/archive_api.h"

#include "platform/lazy_library.h"

namespace vel {

const ArchiveApi& libarchive() {
    static const ArchiveApi api = [] {
        ArchiveApi a;
        // The soname of libarchive 3.
        LazyLibrary library("libarchive.so.13");
#define VEL_ARCHIVE_RESOLVE(name) library.resolve(#name, a.name);
        VEL_ARCHIVE_FUNCTIONS(VEL_ARCHIVE_RESOLVE)
#undef VEL_ARCHIVE_RESOLVE
        a.missing = library.missing();
        return a;
    }();
    return api;
}

}  // namespace vel
