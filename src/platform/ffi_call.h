// Calling a function of a shared library by name with a list of 32-bit
// integers and writable text buffers, the way scripts call library functions.
// The interface is free of Qt so that it stays a thin layer over dlopen, dlsym
// and libffi.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// One argument of a foreign call. A text argument is passed as a pointer to a
// writable, NUL-terminated buffer of at least kForeignBufferSize bytes (more
// when the text is longer); after the call `text` holds what the function left
// in it, up to the first NUL.
struct ForeignArgument {
    bool isText = false;
    std::int32_t number = 0;
    std::string text;  // bytes in the system code page
};

constexpr std::size_t kForeignBufferSize = 1024;
// More arguments than any library function of the scripts' kind takes.
constexpr std::size_t kMaxForeignArguments = 32;

enum class ForeignCallStatus {
    Ok,
    LibraryMissing,   // no candidate file name could be loaded
    FunctionMissing,  // the library has no symbol of that exact name
    CallFailed,       // the call could not be prepared
};

// The file names tried for a library name, in order: the name as given, then
// (for a bare name without a folder part) its shared-object forms, so that
// "c", "libc" and "m" find the system's libraries.
std::vector<std::string> foreignLibraryCandidates(const std::string& library);

// Loads the library, looks the function up, calls it with the C calling
// convention of the platform and releases the library again. `result` gets the
// function's 32-bit integer result (0 when the call was not made).
ForeignCallStatus callForeignFunction(const std::string& library, const std::string& function,
                                      std::vector<ForeignArgument>& arguments,
                                      std::int32_t* result);

}  // namespace vel
