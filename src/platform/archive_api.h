// libarchive, opened when a script first writes a ZIP or reads an archive.
// Linked, the library and the compression, XML, ACL and crypto libraries it
// brings were loaded and relocated at every start of every script.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "platform/lazy_library.h"

namespace vel {

#define VEL_ARCHIVE_FUNCTIONS(X)          \
    X(archive_errno)                      \
    X(archive_error_string)               \
    X(archive_filter_bytes)               \
    X(archive_read_new)                   \
    X(archive_read_support_filter_all)    \
    X(archive_read_support_format_all)    \
    X(archive_read_support_format_zip)    \
    X(archive_read_open_filename)         \
    X(archive_read_next_header)           \
    X(archive_read_data)                  \
    X(archive_read_free)                  \
    X(archive_write_new)                  \
    X(archive_write_set_format_zip)       \
    X(archive_write_set_options)          \
    X(archive_write_open_filename)        \
    X(archive_write_disk_new)             \
    X(archive_write_disk_set_options)     \
    X(archive_write_header)               \
    X(archive_write_data)                 \
    X(archive_write_finish_entry)         \
    X(archive_write_close)                \
    X(archive_write_free)                 \
    X(archive_entry_new)                  \
    X(archive_entry_free)                 \
    X(archive_entry_copy_stat)            \
    X(archive_entry_pathname)             \
    X(archive_entry_copy_pathname)        \
    X(archive_entry_update_pathname_utf8) \
    X(archive_entry_symlink_utf8)         \
    X(archive_entry_set_symlink)

// The functions this program calls, each typed as the library's headers
// declare it.
struct ArchiveApi : LibraryTable {
    VEL_ARCHIVE_FUNCTIONS(VEL_LIBRARY_SLOT)
};

// Opened on the first call; every function is there when `missing` is empty.
const ArchiveApi& libarchive();

}  // namespace vel
