// The device kinds the interpreter can open.
#include "media/mci/cd_device.h"
#include "media/mci/sequencer_device.h"
#include "media/mci/video_loader.h"
#include "media/mci/wave_device.h"
#include "media/media.h"

namespace vel::media {

// Maps a type word, already lower-cased by the interpreter, to a new device; any other word gives
// null.
std::unique_ptr<mci::Device> makeMciDevice(const QString& type) {
    if (type == QStringLiteral("sequencer")) return std::make_unique<mci::SequencerDevice>();
    if (type == QStringLiteral("waveaudio")) return std::make_unique<mci::WaveDevice>();
    if (type == QStringLiteral("mpegvideo")) return mci::makeVideoDevice();
    if (type == QStringLiteral("cdaudio")) return std::make_unique<mci::CdDevice>();
    return nullptr;
}

}  // namespace vel::media
