// Qt Multimedia serves video alone; its libraries come in with the plugin the
// first time a script opens a video.
#include "media/mci/video_loader.h"

#include "media/audio_loader.h"
#include "media/audio_output.h"
#include "platform/plugin_path.h"

namespace vel::media::mci {

namespace {

using MakeVideoDevice = Device* (*)(bool withAudio);

// Stands in for a video device when the plugin is missing: opening fails
// with the reason, as a medium that cannot play does.
class UnavailableDevice : public Device {
  public:
    explicit UnavailableDevice(QString problem) : problem_(std::move(problem)) {}
    int open(const OpenRequest&, QString* detail) override {
        if (detail) *detail = problem_;
        return kCannotPlay;
    }
    void play(qint64, std::optional<qint64>) override {}
    void pause() override {}
    void resume() override {}
    void stop() override {}
    void seek(qint64) override {}
    QString mode() override { return QStringLiteral("not ready"); }
    qint64 positionMs() override { return 0; }
    std::vector<Track> tracks() override { return {}; }
    void setLooping(bool) override {}

  private:
    QString problem_;
};

}  // namespace

std::unique_ptr<Device> makeVideoDevice() {
    static QString problem;
    static const MakeVideoDevice make = reinterpret_cast<MakeVideoDevice>(
        velmoraPluginEntry("libvelmora_video.so", "velmoraMakeVideoDevice", &problem));
    if (!make) return std::make_unique<UnavailableDevice>(problem);
    chooseGstreamerForQt();
    return std::unique_ptr<Device>(make(audioSetting().mode == AudioMode::Auto));
}

}  // namespace vel::media::mci
