// MeCab, opened when a script first asks for a reading (ふりがな, sorting by
// reading). Linked, the analyser was loaded and relocated at every start of
// every script that never asks for one.
#pragma once

#include <mecab.h>

#include "platform/lazy_library.h"

namespace vel {

#define VEL_MECAB_FUNCTIONS(X) \
    X(mecab_new2)              \
    X(mecab_strerror)          \
    X(mecab_destroy)           \
    X(mecab_dictionary_info)   \
    X(mecab_sparse_tonode)

// The functions this program calls, each typed as the library's header
// declares it.
struct MecabApi : LibraryTable {
    VEL_MECAB_FUNCTIONS(VEL_LIBRARY_SLOT)
};

// Opened on the first call; every function is there when `missing` is empty.
const MecabApi& mecab();

}  // namespace vel
