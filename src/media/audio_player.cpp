/*
 * Wraps one audio plugin player, which backend() creates on the first open and then keeps for the
 * object's life; every later call forwards to it. Before that player exists, or while the plugin
 * cannot be loaded, control calls do nothing and queries answer 0 and Stopped. The looping flag
 * and the effects are also kept here, so a player made later starts with the looping flag already
 * set and effects() can answer without the plugin.
 */
#include "media/audio_player.h"

#include "media/audio_loader.h"

namespace vel::media {

AudioPlayer::~AudioPlayer() {
    // Closes the medium before the unique_ptr member destroys the plugin's player.
    close();
}

PlayerBackend* AudioPlayer::backend(QString* error) {
    // Later opens reuse the same player, so the plugin is looked up only until one player has been
    // made.
    if (impl_) return impl_.get();
    QString problem;
    AudioBackend* audio = audioBackend(&problem);
    if (!audio) {
        if (error) *error = problem;
        return nullptr;
    }
    impl_ = audio->newPlayer();
    // Carries a setLooping call made before the first open onto the newly made player.
    impl_->setLooping(looping_);
    return impl_.get();
}

bool AudioPlayer::openFile(const QString& path, const char* kind, const AudioEffects& effects,
                           QString* error) {
    PlayerBackend* p = backend(error);
    // The remembered effects change even when the plugin is missing or the open fails.
    effects_ = effects;
    return p && p->openFile(path, kind, effects, error);
}

bool AudioPlayer::openCdTrack(const QString& device, int track, const char* kind, QString* error) {
    PlayerBackend* p = backend(error);
    // CD tracks and generated sound are opened without effects, so the remembered settings go back
    // to neutral.
    effects_ = AudioEffects{};
    return p && p->openCdTrack(device, track, kind, error);
}

bool AudioPlayer::openGenerated(int rate, RenderAudio render, const char* kind, QString* error) {
    PlayerBackend* p = backend(error);
    effects_ = AudioEffects{};
    return p && p->openGenerated(rate, std::move(render), kind, error);
}

void AudioPlayer::close() {
    if (impl_) impl_->close();
}

void AudioPlayer::play() {
    if (impl_) impl_->play();
}

void AudioPlayer::pause() {
    if (impl_) impl_->pause();
}

void AudioPlayer::stop() {
    if (impl_) impl_->stop();
}

void AudioPlayer::seek(qint64 ms) {
    if (impl_) impl_->seek(ms);
}

qint64 AudioPlayer::position() {
    return impl_ ? impl_->position() : 0;
}

qint64 AudioPlayer::length() {
    return impl_ ? impl_->length() : 0;
}

AudioPlayer::State AudioPlayer::state() {
    return impl_ ? impl_->state() : State::Stopped;
}

void AudioPlayer::setLooping(bool on) {
    looping_ = on;
    if (impl_) impl_->setLooping(on);
}

void AudioPlayer::setEffects(const AudioEffects& effects) {
    effects_ = effects;
    if (impl_) impl_->setEffects(effects);
}

}  // namespace vel::media
