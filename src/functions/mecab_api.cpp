#include "functions/mecab_api.h"

#include "platform/lazy_library.h"

namespace vel {

const MecabApi& mecab() {
    // The soname of MeCab 0.99x, Debian's libmecab2.
    static const MecabApi api = openLibraryTable<MecabApi>(
        "libmecab.so.2",
        [](LazyLibrary& library, MecabApi& api) { VEL_MECAB_FUNCTIONS(VEL_LIBRARY_RESOLVE) });
    return api;
}

}  // namespace vel
