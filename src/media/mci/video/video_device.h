// The mpegvideo device: Qt Multimedia's player with a video widget, inside a
// script window ("parent") or in a window of its own titled with the file name.
#pragma once

#include <QPointer>
#include <memory>

#include "media/mci/mci_device.h"

class QMediaPlayer;
class QAudioOutput;
#include <QVideoWidget>
#include <QWidget>

namespace vel::media::mci {

class VideoDevice : public Device {
  public:
    explicit VideoDevice(bool withAudio);
    ~VideoDevice() override;
    int open(const OpenRequest& request, QString* detail) override;
    void play(qint64 fromMs, std::optional<qint64> toMs) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 ms) override;
    QString mode() override;
    qint64 positionMs() override;
    std::vector<Track> tracks() override;
    void setLooping(bool on) override;
    QVideoWidget* widget() const { return widget_; }

  private:
    void placeWidget();

    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    QPointer<QVideoWidget> widget_;
    QPointer<QWidget> parent_;
    QString title_;
    using State = PlayState;
    State state_ = State::Stopped;
    std::optional<qint64> toMs_;
    bool withAudio_ = false;
};

}  // namespace vel::media::mci
