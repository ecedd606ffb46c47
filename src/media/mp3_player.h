// The MP3 device: a player with pitch, tempo, channel volumes and output
// rate, and the file's stream information and tags (both from the audio
// plugin).
#pragma once

#include <QString>

#include "media/audio_player.h"

namespace vel::media {

// Writes the tag fields of `info` to the file: ID3v2.4 in UTF-8, and the
// ID3v1 tag too when the file has one. The change is made on a copy that is
// renamed over the file, so a failure leaves the file as it was.
bool writeMp3Tags(const QString& path, const Mp3Info& info);

class Mp3Player {
  public:
    // `problem` receives the reason when the audio plugin cannot be loaded.
    Mp3Error open(const QString& path, QString* problem = nullptr);
    void close();
    bool isOpen() const { return player_.isOpen(); }
    void play() { player_.play(); }
    void pause() { player_.pause(); }
    void stop() { player_.stop(); }
    void seekSeconds(int s) { player_.seek(qint64(s) * 1000); }
    // 0 stopped, 1 playing, 2 paused.
    int state();
    int positionSeconds() { return int(player_.position() / 1000); }
    qint64 positionMs() { return player_.position(); }
    void setLooping(bool on) { player_.setLooping(on); }

    // The settings hold for every file opened after them.
    AudioEffects& settings() { return effects_; }
    void applySettings() { player_.setEffects(effects_); }
    Mp3Info& info() { return info_; }
    QString captureFile() const { return player_.captureFile(); }

  private:
    AudioPlayer player_;
    AudioEffects effects_{100, 100, 100, 100, 0, true};
    Mp3Info info_;
};

}  // namespace vel::media
