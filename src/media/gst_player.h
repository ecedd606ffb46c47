// One medium played through a GStreamer pipeline: a source part given as a
// launch description (file, CD track, or an application source) followed by
// the effect elements and the output tail. Positions are milliseconds.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <atomic>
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

class GstPlayer {
  public:
    using State = PlayState;

    GstPlayer() = default;
    ~GstPlayer();
    GstPlayer(const GstPlayer&) = delete;
    GstPlayer& operator=(const GstPlayer&) = delete;

    // Builds "<source> ! [effects] ! tail" and waits until it has prerolled
    // (10 s at most). False with `error` set when the medium cannot play.
    bool open(GstElement* source, const char* kind, const AudioEffects& effects, QString* error);
    // A file through decodebin.
    bool openFile(const QString& path, const char* kind, const AudioEffects& effects,
                  QString* error);
    void close();
    bool isOpen() const { return pipeline_ != nullptr; }

    void play();
    void pause();
    // Stopped, left where it was.
    void stop();
    void seek(qint64 ms);
    qint64 position();
    qint64 length();
    State state();
    // Starts again from the start at every end, until stopped; the restart
    // happens on GStreamer's own threads, whatever the script is doing.
    void setLooping(bool on) { looping_ = on; }
    void setEffects(const AudioEffects& effects);
    const AudioEffects& effects() const { return effects_; }
    // Reads pending bus messages: ends, errors, loop restarts.
    void poll();
    GstElement* pipeline() const { return pipeline_; }
    QString captureFile() const { return tail_ ? tail_->captureFile() : QString(); }

  private:
    GstElement* buildEffects();
    void applyEffects();

    GstElement* pipeline_ = nullptr;
    std::unique_ptr<AudioTail> tail_;
    GstElement *pitch_ = nullptr, *volume_ = nullptr, *panorama_ = nullptr, *rateCaps_ = nullptr;
    AudioEffects effects_;
    State state_ = State::Stopped;
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    std::atomic<bool> looping_{false};
    std::atomic<bool> playing_{false};
    qint64 endPosition_ = -1;
};

}  // namespace vel::media
