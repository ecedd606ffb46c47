// A shared library opened when a script first needs it instead of linked:
// linked, a library and its own dependencies are loaded and relocated at every
// start of every script, whether it is used or not.
#pragma once

#include <QString>

namespace vel {

class LazyLibrary {
  public:
    // Opens the library by its soname; it stays loaded for the run.
    explicit LazyLibrary(const char* soname);

    // Looks up the function `name` into `slot` (typed as the library's header
    // declares it); null when it is missing.
    template <typename F>
    void resolve(const char* name, F& slot) {
        slot = reinterpret_cast<F>(symbol(name));
    }

    // Why the library cannot be used: it did not open, or the first function
    // asked for is missing. Empty when every function was found.
    const QString& missing() const { return missing_; }

  private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    QString missing_;
};

// A table of a library's functions, each slot typed as the library's header
// declares the function of its name. A table lists its functions in an X-macro
// and declares them with VEL_LIBRARY_SLOT:
//     struct FooApi : LibraryTable { VEL_FOO_FUNCTIONS(VEL_LIBRARY_SLOT) };
struct LibraryTable {
    QString missing;  // why the library cannot be used; empty when it can
};
#define VEL_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;
#define VEL_LIBRARY_RESOLVE(name) library.resolve(#name, api.name);

// Opens `soname` and fills the table through `resolveAll(library, api)`,
// which names the slots with VEL_LIBRARY_RESOLVE:
//     openLibraryTable<FooApi>("libfoo.so.1", [](LazyLibrary& library, FooApi& api) {
//         VEL_FOO_FUNCTIONS(VEL_LIBRARY_RESOLVE)
//     });
template <class Api, class ResolveAll>
Api openLibraryTable(const char* soname, ResolveAll resolveAll) {
    Api api;
    LazyLibrary library(soname);
    resolveAll(library, api);
    api.missing = library.missing();
    return api;
}

}  // namespace vel
