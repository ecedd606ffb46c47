#include "platform/archive_api.h"

#include "platform/lazy_library.h"

namespace vel {

const ArchiveApi& libarchive() {
    // The soname of libarchive 3.
    static const ArchiveApi api = openLibraryTable<ArchiveApi>(
        "libarchive.so.13",
        [](LazyLibrary& library, ArchiveApi& api) { VEL_ARCHIVE_FUNCTIONS(VEL_LIBRARY_RESOLVE) });
    return api;
}

}  // namespace vel
