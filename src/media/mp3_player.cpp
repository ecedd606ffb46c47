/*
 * Wraps an AudioPlayer for MP3 files. `open` closes any current file, reads the stream information
 * and tags through the audio plugin, and only then opens the player with the current effect
 * settings; `info_` is replaced only when both succeed. Plugin failures come back as
 * kMp3DecoderFailed.
 */
#include "media/mp3_player.h"

#include "media/audio_loader.h"

namespace vel::media {

namespace {

// Stream information and tags; kMp3DecoderFailed with `problem` set when the
// plugin cannot be loaded.
Mp3Error readMp3Info(const QString& path, Mp3Info* info, QString* problem) {
    AudioBackend* audio = audioBackend(problem);
    return audio ? audio->readMp3Info(path, info) : kMp3DecoderFailed;
}

}  // namespace

bool writeMp3Tags(const QString& path, const Mp3Info& info) {
    AudioBackend* audio = audioBackend(nullptr);
    return audio && audio->writeMp3Tags(path, info);
}

Mp3Error Mp3Player::open(const QString& path, QString* problem) {
    player_.close();
    Mp3Info info;
    const Mp3Error e = readMp3Info(path, &info, problem);
    if (e != kMp3Ok) return e;
    QString why;
    if (!player_.openFile(path, "mp3", effects_, &why)) return kMp3DecoderFailed;
    info_ = info;
    return kMp3Ok;
}

void Mp3Player::close() {
    player_.close();
}

int Mp3Player::state() {
    switch (player_.state()) {
        case AudioPlayer::State::Playing:
            return 1;
        case AudioPlayer::State::Paused:
            return 2;
        // Stopped and any other player state report as 0.
        default:
            return 0;
    }
}

}  // namespace vel::media
