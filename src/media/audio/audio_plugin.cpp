// The audio plugin's entry point: one backend per process, making GStreamer
// players for the host's output setting and reading MP3 tags with TagLib.
#include <QtGlobal>

#include "media/audio/audio_tail.h"
#include "media/audio/gst_player.h"
#include "media/audio/mp3_tags.h"
#include "media/audio_backend.h"

namespace vel::media {

namespace {

class GstBackend : public AudioBackend {
  public:
    explicit GstBackend(const AudioHost& host) : host_(host) { useCodePageForId3v1(host_); }
    std::unique_ptr<PlayerBackend> newPlayer() override {
        return std::make_unique<GstPlayer>(host_.setting);
    }
    void resetCaptureNumbering() override { media::restartCaptureFileNumbers(); }
    Mp3Error readMp3Info(const QString& path, Mp3Info* info) override {
        return media::readTagLibMp3Info(path, info);
    }
    bool writeMp3Tags(const QString& path, const Mp3Info& info) override {
        return media::writeTagLibMp3Tags(path, info);
    }

  private:
    AudioHost host_;
};

}  // namespace

}  // namespace vel::media

extern "C" Q_DECL_EXPORT vel::media::AudioBackend* velmoraMakeAudioBackend(
    const vel::media::AudioHost& host) {
    return new vel::media::GstBackend(host);
}
