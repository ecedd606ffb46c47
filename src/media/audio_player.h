// One medium played by the audio plugin: a file, a CD track or generated
// sound. The plugin loads at the first open; until then (and when it is
// missing) the player is simply closed. Positions are milliseconds.
#pragma once

#include <QString>
#include <memory>

#include "media/audio_backend.h"

namespace vel::media {

class AudioPlayer {
  public:
    using State = PlayState;

    AudioPlayer() = default;
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Each open closes what was open and returns once the medium has loaded
    // (10 s at most); false with `error` set when it cannot play, or to the
    // reason the plugin cannot be loaded.
    bool openFile(const QString& path, const char* kind, const AudioEffects& effects,
                  QString* error);
    bool openCdTrack(const QString& device, int track, const char* kind, QString* error);
    bool openGenerated(int rate, RenderAudio render, const char* kind, QString* error);
    void close();
    bool isOpen() const { return impl_ && impl_->isOpen(); }

    void play();
    void pause();
    // Stopped, left where it was.
    void stop();
    void seek(qint64 ms);
    qint64 position();
    qint64 length();
    State state();
    // Reads what happened meanwhile: ends, errors, loop restarts.
    void poll() { state(); }
    // Starts again from the start at every end, until stopped; the restart
    // happens on the plugin's own threads, whatever the script is doing.
    void setLooping(bool on);
    void setEffects(const AudioEffects& effects);
    const AudioEffects& effects() const { return effects_; }
    QString captureFile() const { return impl_ ? impl_->captureFile() : QString(); }

  private:
    // The plugin's player, made on the first open; null with `error` set
    // when the plugin cannot be loaded.
    PlayerBackend* backend(QString* error);

    std::unique_ptr<PlayerBackend> impl_;
    AudioEffects effects_;
    bool looping_ = false;
};

}  // namespace vel::media
