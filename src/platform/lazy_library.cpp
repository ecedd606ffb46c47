/*
 * Opens the library at construction; missing_ keeps the first reason it is unusable: the dlerror
 * text, else the first name dlsym lacks.
 */
#include "platform/lazy_library.h"

#include <dlfcn.h>

namespace vel {

LazyLibrary::LazyLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) missing_ = QString::fromLocal8Bit(dlerror());
}

void* LazyLibrary::symbol(const char* name) {
    void* found = handle_ ? dlsym(handle_, name) : nullptr;
    if (!found && missing_.isEmpty()) missing_ = QString::fromUtf8(name);
    return found;
}

}  // namespace vel
