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

}  // namespace vel
