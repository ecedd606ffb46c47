// Video through QMediaPlayer on the GStreamer backend. Its sound plays only on
// the desktop's output; with a null or file output picture and position still run.
// Built as a plugin: Qt Multimedia's libraries load when a script first opens
// a video, not at every start.
#include "media/mci/video/video_device.h"

#include <QApplication>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoWidget>

namespace vel::media::mci {

namespace {

// The script window or control whose "ハンドル" reads `handle`.
QWidget* widgetWithHandle(qint64 handle) {
    if (handle == 0) return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->property("velHandle").toLongLong() == handle) return w;
    return nullptr;
}

}  // namespace

VideoDevice::VideoDevice(bool withAudio) : withAudio_(withAudio) {}

VideoDevice::~VideoDevice() {
    if (player_) player_->stop();
    delete widget_.data();
    player_.reset();
}

int VideoDevice::open(const OpenRequest& request, QString* detail) {
    (void)detail;
    if (!QFileInfo::exists(request.element)) return kFileNotFound;
    player_ = std::make_unique<QMediaPlayer>();
    if (withAudio_) {
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
    }
    parent_ = widgetWithHandle(request.parent);
    title_ = QFileInfo(request.element).fileName();
    widget_ = new QVideoWidget(parent_);
    player_->setVideoOutput(widget_.data());
    // Opening returns once the medium has loaded or failed, ten seconds at most.
    QEventLoop loop;
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, &loop,
                     [&loop](QMediaPlayer::MediaStatus s) {
                         if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia)
                             loop.quit();
                     });
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    player_->setSource(QUrl::fromLocalFile(QFileInfo(request.element).absoluteFilePath()));
    if (player_->mediaStatus() != QMediaPlayer::LoadedMedia) loop.exec();
    if (player_->mediaStatus() != QMediaPlayer::LoadedMedia || player_->error()) {
        delete widget_.data();
        player_.reset();
        return kCannotPlay;
    }
    placeWidget();
    return kOk;
}

// A child at (0, 0) at the video's size, or a window of its own.
void VideoDevice::placeWidget() {
    QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
    if (!size.isValid() || size.isEmpty()) size = QSize(320, 240);
    widget_->setGeometry(0, 0, size.width(), size.height());
    if (!parent_) widget_->setWindowTitle(title_);
    widget_->show();
}

void VideoDevice::play(qint64 fromMs, std::optional<qint64> toMs) {
    if (!player_) return;
    toMs_ = toMs;
    if (fromMs >= 0)
        player_->setPosition(fromMs);
    else if (player_->mediaStatus() == QMediaPlayer::EndOfMedia)
        player_->setPosition(0);
    player_->play();
    state_ = State::Playing;
}

void VideoDevice::pause() {
    if (!player_ || state_ != State::Playing) return;
    player_->pause();
    state_ = State::Paused;
}

void VideoDevice::resume() {
    if (state_ == State::Paused) play(-1, toMs_);
}

void VideoDevice::stop() {
    if (!player_) return;
    player_->pause();
    state_ = State::Stopped;
}

void VideoDevice::seek(qint64 ms) {
    stop();
    if (player_) player_->setPosition(ms);
}

QString VideoDevice::mode() {
    if (player_ && state_ == State::Playing) {
        if (player_->mediaStatus() == QMediaPlayer::EndOfMedia ||
            player_->playbackState() == QMediaPlayer::StoppedState)
            state_ = State::Stopped;
        else if (toMs_ && player_->position() >= *toMs_)
            stop();
    }
    return modeWord(state_);
}

qint64 VideoDevice::positionMs() {
    return player_ ? player_->position() : 0;
}

std::vector<Track> VideoDevice::tracks() {
    return {Track{0, player_ ? player_->duration() : 0}};
}

void VideoDevice::setLooping(bool on) {
    if (player_) player_->setLoops(on ? QMediaPlayer::Infinite : 1);
}

}  // namespace vel::media::mci

// The plugin's entry point. The caller has chosen Qt's GStreamer backend and
// knows whether sound goes to the desktop (`withAudio`) or nowhere.
extern "C" Q_DECL_EXPORT vel::media::mci::Device* velmoraMakeVideoDevice(bool withAudio) {
    return new vel::media::mci::VideoDevice(withAudio);
}
