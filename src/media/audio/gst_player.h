// One medium played through a GStreamer pipeline: a source part (a file, a
// CD track or generated sound) followed by the effect elements and the output
// tail. Positions are milliseconds.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <atomic>
#include <memory>

#include "media/audio/audio_tail.h"
#include "media/audio_backend.h"

namespace vel::media {

class GstPlayer : public PlayerBackend {
  public:
    using State = PlayState;

    explicit GstPlayer(AudioSetting setting) : setting_(std::move(setting)) {}
    ~GstPlayer() override;
    GstPlayer(const GstPlayer&) = delete;
    GstPlayer& operator=(const GstPlayer&) = delete;

    // A file through decodebin.
    bool openFile(const QString& path, const char* kind, const AudioEffects& effects,
                  QString* error) override;
    bool openCdTrack(const QString& device, int track, const char* kind, QString* error) override;
    bool openGenerated(int rate, RenderAudio render, const char* kind, QString* error) override;
    void close() override;
    bool isOpen() const override { return pipeline_ != nullptr; }

    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 ms) override;
    qint64 position() override;
    qint64 length() override;
    State state() override;
    // The restart happens on GStreamer's own threads, whatever the script is doing.
    void setLooping(bool on) override { looping_ = on; }
    void setEffects(const AudioEffects& effects) override;
    QString captureFile() const override { return tail_ ? tail_->captureFile() : QString(); }

  private:
    // Builds "<source> ! [effects] ! tail" and waits until it has prerolled
    // (10 s at most). False with `error` set when the medium cannot play.
    bool open(GstElement* source, const char* kind, const AudioEffects& effects, QString* error);
    // Reads pending bus messages: ends, errors, loop restarts.
    void poll();
    GstElement* buildEffects();
    void applyEffects();

    AudioSetting setting_;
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
