/*
 * Loads a shared library by trying a list of file names, looks a symbol up and calls it through
 * libffi with 32-bit integer and text-buffer arguments, taking a 32-bit integer back.
 * foreignLibraryCandidates gives the names in order, callForeignFunction opens the first that
 * dlopen accepts, and a LibraryHandle closes it on every return path. Text arguments are copied
 * into zero-filled buffers before the call and read back afterwards, so the caller's vector
 * carries what the function wrote.
 */
#include "platform/ffi_call.h"

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vel {

namespace {

bool endsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    return std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

void addUnique(std::vector<std::string>& list, const std::string& name) {
    if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}

// Releases a library handle when the call is over, whichever way it ends.
struct LibraryHandle {
    void* handle = nullptr;
    ~LibraryHandle() {
        if (handle) dlclose(handle);
    }
};

}  // namespace

// Example: "kernel32.dll" yields "kernel32.dll", "kernel32.so", "libkernel32.so", "kernel32.so.6"
// and "libkernel32.so.6". A name with a folder stops after its ".so" form, and a name already
// containing ".so" gets no further forms.
std::vector<std::string> foreignLibraryCandidates(const std::string& library) {
    std::vector<std::string> out;
    addUnique(out, library);
    std::string base = library;
    // Scripts written for Windows name their libraries with ".dll".
    if (endsWithNoCase(base, ".dll")) base.resize(base.size() - 4);
    const bool hasFolder = base.find('/') != std::string::npos;
    if (base.find(".so") != std::string::npos) {
        addUnique(out, base);
        return out;
    }
    addUnique(out, base + ".so");
    if (hasFolder) return out;
    const bool prefixed = base.rfind("lib", 0) == 0;
    if (!prefixed) addUnique(out, "lib" + base + ".so");
    // The C library and its companions carry a version in their file names.
    addUnique(out, base + ".so.6");
    if (!prefixed) addUnique(out, "lib" + base + ".so.6");
    return out;
}

ForeignCallStatus callForeignFunction(const std::string& library, const std::string& function,
                                      std::vector<ForeignArgument>& arguments,
                                      std::int32_t* result) {
    *result = 0;
    if (library.empty()) return ForeignCallStatus::LibraryMissing;
    LibraryHandle lib;
    for (const std::string& name : foreignLibraryCandidates(library)) {
        lib.handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib.handle) break;
    }
    if (!lib.handle) return ForeignCallStatus::LibraryMissing;
    if (function.empty()) return ForeignCallStatus::FunctionMissing;
    // Clears any pending error state before the lookup.
    dlerror();
    void* symbol = dlsym(lib.handle, function.c_str());
    if (!symbol) return ForeignCallStatus::FunctionMissing;
    if (arguments.size() > kMaxForeignArguments) return ForeignCallStatus::CallFailed;

    const std::size_t n = arguments.size();
    // Every vector that values points into is sized to n before the loop, so none of them grows
    // and moves an address libffi will read.
    std::vector<ffi_type*> types(n);
    std::vector<void*> values(n);
    std::vector<std::int32_t> numbers(n);
    std::vector<char*> pointers(n);
    std::vector<std::vector<char>> buffers(n);
    for (std::size_t k = 0; k < n; ++k) {
        ForeignArgument& a = arguments[k];
        if (a.isText) {
            // The function may write into the buffer: give it room beyond the text.
            buffers[k].assign(std::max(kForeignBufferSize, a.text.size() + 1), '\0');
            std::memcpy(buffers[k].data(), a.text.data(), a.text.size());
            pointers[k] = buffers[k].data();
            types[k] = &ffi_type_pointer;
            values[k] = &pointers[k];
        } else {
            numbers[k] = a.number;
            types[k] = &ffi_type_sint32;
            values[k] = &numbers[k];
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), &ffi_type_sint32,
                     types.data()) != FFI_OK)
        return ForeignCallStatus::CallFailed;
    ffi_arg returned = 0;
    // libffi widens the integer result into an ffi_arg; the cast takes back the 32 bits of the
    // declared sint32 return.
    ffi_call(&cif, reinterpret_cast<void (*)()>(symbol), &returned, values.data());
    *result = static_cast<std::int32_t>(returned);
    for (std::size_t k = 0; k < n; ++k) {
        ForeignArgument& a = arguments[k];
        if (!a.isText) continue;
        const std::vector<char>& b = buffers[k];
        // strnlen is bounded by the buffer size, so a function that fills the whole buffer without
        // a NUL still yields at most that many bytes.
        a.text.assign(b.data(), strnlen(b.data(), b.size()));
    }
    return ForeignCallStatus::Ok;
}

}  // namespace vel
