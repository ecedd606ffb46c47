// The cdaudio device: the disc's table of contents through libcdio, its tracks
// played through GStreamer's CD source. A drive is a device, a mount point,
// a disc image (.cue, .toc, .nrg) or a letter naming the drives in order from D.
#pragma once

#include "media/audio_player.h"
#include "media/mci/mci_device.h"

namespace vel::media::mci {

// The device or image a drive text names; empty when none is found.
QString cdSourceFor(const QString& drive);

class CdDevice : public Device {
  public:
    int open(const OpenRequest& request, QString* detail) override;
    void play(qint64 fromMs, std::optional<qint64> toMs) override;
    void pause() override { player_.pause(); }
    void resume() override { player_.play(); }
    void stop() override {
        player_.stop();
        playing_ = false;
    }
    void seek(qint64 ms) override;
    QString mode() override;
    qint64 positionMs() override;
    std::vector<Track> tracks() override { return tracks_; }
    void setLooping(bool on) override { (void)on; }
    bool setDoor(bool open) override;
    bool mediaPresent() override { return !tracks_.empty(); }

  private:
    bool startTrack(int track, qint64 offsetMs);
    bool readToc();

    QString source_;
    std::vector<Track> tracks_;
    AudioPlayer player_;
    int track_ = 0;  // 1-based track the player holds; 0 none
    bool playing_ = false;
    bool doorOpen_ = false;
    std::optional<qint64> toMs_;
};

}  // namespace vel::media::mci
