// The MP3 device: a GStreamer player with pitch, tempo, channel volumes and
// output rate, and TagLib for stream information and tags.
#pragma once

#include <QString>

#include "media/gst_player.h"

namespace vel::media {

struct Mp3Info {
    QString title, artist, album, year, comment;
    int genre = 255;
    int channels = 0, bitRate = 0, sampleRate = 0, seconds = 0;
    QString file;
};

// Error numbers of a failed open, as error 402 reports them.
enum Mp3Error : int {
    kMp3Ok = 0,
    kMp3Missing = 1,
    kMp3NotMpeg = 2,
    kMp3Unreadable = 3,
    kMp3DecoderFailed = 4
};

// Reads stream information and tags (ID3v2, else ID3v1 in the system code page).
Mp3Error readMp3Info(const QString& path, Mp3Info* info);

// Writes the tag fields of `info` to the file: ID3v2.4 in UTF-8, and the
// ID3v1 tag too when the file has one. The change is made on a copy that is
// renamed over the file, so a failure leaves the file as it was.
bool writeMp3Tags(const QString& path, const Mp3Info& info);

class Mp3Player {
  public:
    Mp3Error open(const QString& path);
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
    GstPlayer player_;
    AudioEffects effects_{100, 100, 100, 100, 0, true};
    Mp3Info info_;
};

}  // namespace vel::media
