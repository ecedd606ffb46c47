// libcdio, opened when a script first opens a CD: linked, it was loaded and
// relocated at every start of every script.
#pragma once

#include <cdio/cdio.h>

#include "platform/lazy_library.h"

namespace vel::media::mci {

#define VEL_CDIO_FUNCTIONS(X)   \
    X(cdio_get_default_device)  \
    X(cdio_get_devices)         \
    X(cdio_free_device_list)    \
    X(cdio_open)                \
    X(cdio_destroy)             \
    X(cdio_get_first_track_num) \
    X(cdio_get_num_tracks)      \
    X(cdio_get_track_lsn)       \
    X(cdio_get_driver_id)       \
    X(cdio_eject_media)         \
    X(cdio_close_tray)

// The functions this program calls, each typed as the library's header
// declares it.
struct CdioApi : LibraryTable {
    VEL_CDIO_FUNCTIONS(VEL_LIBRARY_SLOT)
};

// Opened on the first call; every function is there when `missing` is empty.
const CdioApi& cdio();

}  // namespace vel::media::mci
