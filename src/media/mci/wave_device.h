// The waveaudio device, and any sound-only medium: a GStreamer player.
#pragma once

#include "media/audio_player.h"
#include "media/mci/mci_device.h"

namespace vel::media::mci {

// Each call goes to the AudioPlayer. The device itself keeps only the end point of the last play.
class WaveDevice : public Device {
  public:
    int open(const OpenRequest& request, QString* detail) override;
    void play(qint64 fromMs, std::optional<qint64> toMs) override;
    void pause() override { player_.pause(); }
    void resume() override { player_.play(); }
    void stop() override { player_.stop(); }
    // As in the other devices, seeking begins by stopping.
    void seek(qint64 ms) override {
        player_.stop();
        player_.seek(ms);
    }
    QString mode() override;
    qint64 positionMs() override;
    std::vector<Track> tracks() override { return {Track{0, player_.length()}}; }
    void setLooping(bool on) override { player_.setLooping(on); }

  private:
    AudioPlayer player_;
    // The end point in ms, checked only when `mode()` is called. Empty plays to the end.
    std::optional<qint64> toMs_;
};

}  // namespace vel::media::mci
