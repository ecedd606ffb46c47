// What the audio plugin (libvelmora_audio.so) offers the program: players of
// files, CD tracks and generated sound, and MP3 stream information and tags.
// GStreamer, TagLib and libsndfile live in the plugin, so they load when a
// script first plays or opens a sound rather than at every start. Nothing
// here names their types: both sides build against this header alone.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "media/audio_output.h"
#include "media/play_state.h"

namespace vel::media {

// Settings of the effect elements (MP3 device); neutral by default.
struct AudioEffects {
    int volumeLeft = 100, volumeRight = 100;  // 0–100
    int speed = 100, pitch = 100;             // percent
    int rate = 0;                             // output Hz; 0 keeps the medium's
    bool enabled = false;                     // adds pitch/volume/panorama/rate elements
};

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

// Fills `frames` frames of interleaved 16-bit stereo; called on a streaming
// thread whenever the output needs the next block.
using RenderAudio = std::function<void(qint16* samples, int frames)>;

// One medium played through the output tail the audio setting chooses.
// Positions are milliseconds. Every open closes what was open before and
// returns once the medium has loaded (10 s at most), false with `error` set
// (when given) to the library's words when it cannot play.
class PlayerBackend {
  public:
    virtual ~PlayerBackend() = default;
    virtual bool openFile(const QString& path, const char* kind, const AudioEffects& effects,
                          QString* error) = 0;
    // `track` (from 1) of the disc or image at `device`.
    virtual bool openCdTrack(const QString& device, int track, const char* kind,
                             QString* error) = 0;
    virtual bool openGenerated(int rate, RenderAudio render, const char* kind, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stopped, left where it was.
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual qint64 position() = 0;
    virtual qint64 length() = 0;
    virtual PlayState state() = 0;
    // Starts again from the start at every end, until stopped.
    virtual void setLooping(bool on) = 0;
    virtual void setEffects(const AudioEffects& effects) = 0;
    // The WAV file being written, empty when not capturing.
    virtual QString captureFile() const = 0;
};

// What the plugin needs of the program: where sound goes, and the system
// code page that ID3v1 tags are written in.
struct AudioHost {
    AudioSetting setting;
    QString (*fromCodePage)(const QByteArray& bytes) = nullptr;
    QByteArray (*toCodePage)(const QString& text) = nullptr;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual std::unique_ptr<PlayerBackend> newPlayer() = 0;
    // Numbering of capture files starts again at 1 (a new run).
    virtual void resetCaptureNumbering() = 0;
    // Stream information and tags (ID3v2, else ID3v1 in the system code page).
    virtual Mp3Error readMp3Info(const QString& path, Mp3Info* info) = 0;
    // Writes the tag fields of `info` to the file: ID3v2.4 in UTF-8, and the
    // ID3v1 tag too when the file has one. The change is made on a copy that
    // is renamed over the file, so a failure leaves the file as it was.
    virtual bool writeMp3Tags(const QString& path, const Mp3Info& info) = 0;
};

// The plugin's entry point: its one backend, made for `host`.
using MakeAudioBackend = AudioBackend* (*)(const AudioHost& host);

}  // namespace vel::media
