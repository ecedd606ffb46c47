// The mpegvideo device, made by the video plugin.
#pragma once

#include <memory>

#include "media/mci/mci_device.h"

namespace vel::media::mci {

// A video device from the plugin; when the plugin cannot be loaded, a device
// whose opening fails with the reason.
std::unique_ptr<Device> makeVideoDevice();

}  // namespace vel::media::mci
