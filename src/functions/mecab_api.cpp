#include "functions/mecab_api.h"

#include "platform/lazy_library.h"

namespace vel {

const MecabApi& mecab() {
    static const MecabApi api = [] {
        MecabApi a;
        // The soname of MeCab 0.99x, Debian's libmecab2.
        LazyLibrary library("libmecab.so.2");
#define VEL_MECAB_RESOLVE(name) library.resolve(#name, a.name);
        VEL_MECAB_FUNCTIONS(VEL_MECAB_RESOLVE)
#undef VEL_MECAB_RESOLVE
        a.missing = library.missing();
        return a;
    }();
    return api;
}

}  // namespace vel
