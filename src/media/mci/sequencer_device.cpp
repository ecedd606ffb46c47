// MIDI files through FluidSynth's player. The player runs inside the
// synthesizer's rendering, so every call that touches it holds the renderer.
#include "media/mci/sequencer_device.h"

#include <QFile>

#include "media/fluid_api.h"

namespace vel::media::mci {

// The player is deleted under the renderer lock because rendering drives it. The synthesizer
// closes only after the player is gone.
SequencerDevice::~SequencerDevice() {
    {
        std::lock_guard lock(synth_.mutex());
        if (player_) fluid().delete_fluid_player(player_);
        player_ = nullptr;
    }
    synth_.close();
}

// Every event the file sends passes here on its way to the synthesizer, so the
// capture sees what the synthesizer hears.
int SequencerDevice::onEvent(void* self, fluid_midi_event_t* event) {
    auto* d = static_cast<SequencerDevice*>(self);
    const int type = fluid().fluid_midi_event_get_type(event);
    const int channel = fluid().fluid_midi_event_get_channel(event);
    // The status byte joins the event type and the channel, so a note-on (0x90) on channel 2 gives
    // 0x92.
    unsigned char bytes[3] = {static_cast<unsigned char>(type | channel), 0, 0};
    int length = 3;
    switch (type) {
        // Program change and channel pressure carry one data byte, so only two bytes are recorded.
        case 0xc0:
            bytes[1] = fluid().fluid_midi_event_get_program(event);
            length = 2;
            break;
        case 0xd0:
            bytes[1] = fluid().fluid_midi_event_get_value(event);
            length = 2;
            break;
        case 0xe0: {
            const int bend = fluid().fluid_midi_event_get_pitch(event);
            // The bend is one 14-bit value, recorded low seven bits first, so the centre value
            // 8192 is recorded as 0x00 0x40.
            bytes[1] = bend & 0x7f;
            bytes[2] = (bend >> 7) & 0x7f;
            break;
        }
        case 0xb0:
            bytes[1] = fluid().fluid_midi_event_get_control(event);
            bytes[2] = fluid().fluid_midi_event_get_value(event);
            break;
        case 0x80:
        case 0x90:
        case 0xa0:
            bytes[1] = fluid().fluid_midi_event_get_key(event);
            bytes[2] = fluid().fluid_midi_event_get_velocity(event);
            break;
        // Other types are not recorded, but they still reach the synthesizer below.
        default:
            length = 0;
            break;
    }
    if (length > 0) capture::record(bytes, length);
    return fluid().fluid_synth_handle_midi_event(d->synth_.raw(), event);
}

int SequencerDevice::open(const OpenRequest& request, QString* detail) {
    if (!QFile::exists(request.element)) return kFileNotFound;
    if (!tempo_.load(request.element)) return kCannotPlay;
    file_ = request.element;
    QString why;
    if (!synth_.open("midi", &why)) {
        // When the reason mentions the soundfont, `kNoSoundfont` is returned with
        // `soundfontPath()` as detail. Any other failure is `kCannotPlay`.
        const bool font = why.contains(u"サウンドフォント");
        if (detail && font) *detail = soundfontPath();
        return font ? kNoSoundfont : kCannotPlay;
    }
    std::lock_guard lock(synth_.mutex());
    newPlayer();
    return player_ ? kOk : kCannotPlay;
}

// A player that has finished cannot start again, so each start from the
// beginning of a finished file takes a fresh one. Called with the renderer held.
void SequencerDevice::newPlayer() {
    if (player_) fluid().delete_fluid_player(player_);
    player_ = fluid().new_fluid_player(synth_.raw());
    if (!player_) return;
    fluid().fluid_player_set_playback_callback(player_, onEvent, this);
    if (fluid().fluid_player_add(player_, QFile::encodeName(file_).constData()) != FLUID_OK) {
        fluid().delete_fluid_player(player_);
        player_ = nullptr;
        return;
    }
    // A loop count of -1 repeats without end and 1 plays once. Applying `looping_` here carries it
    // over to every fresh player.
    fluid().fluid_player_set_loop(player_, looping_ ? -1 : 1);
    stopTick_ = 0;
}

bool SequencerDevice::finished() {
    if (!player_) return true;
    // Reaching the end point stops the device, which saves the current tick, and returns false.
    // `mode()` then keeps that tick rather than moving the position to the file's end.
    if (state_ == State::Playing && toMs_ && positionMs() >= *toMs_) {
        stop();
        return false;
    }
    return fluid().fluid_player_get_status(player_) == FLUID_PLAYER_DONE;
}

void SequencerDevice::play(qint64 fromMs, std::optional<qint64> toMs) {
    std::lock_guard lock(synth_.mutex());
    if (!player_ || fluid().fluid_player_get_status(player_) == FLUID_PLAYER_DONE) newPlayer();
    if (!player_) return;
    toMs_ = toMs;
    fluid().fluid_player_play(player_);
    // `fromMs` -1 (from `resume`) continues from `stopTick_`. Any other value is turned into ticks
    // through the tempo map.
    fluid().fluid_player_seek(player_, int(fromMs >= 0 ? tempo_.msToTicks(fromMs) : stopTick_));
    state_ = State::Playing;
}

void SequencerDevice::pause() {
    if (state_ != State::Playing) return;
    {
        std::lock_guard lock(synth_.mutex());
        if (player_) {
            // The tick is saved before stopping, so `resume` and `positionMs` carry on from where
            // playback stood.
            stopTick_ = fluid().fluid_player_get_current_tick(player_);
            fluid().fluid_player_stop(player_);
        }
    }
    synth_.silence();
    state_ = State::Paused;
}

void SequencerDevice::resume() {
    if (state_ != State::Paused) return;
    play(-1, toMs_);
}

void SequencerDevice::stop() {
    // Only a playing device needs pause to save its tick; a paused one already holds it. Either
    // way `resume` afterwards does nothing, since it acts only on Paused.
    if (state_ == State::Playing) {
        pause();
    }
    state_ = State::Stopped;
}

void SequencerDevice::seek(qint64 ms) {
    // `newPlayer` may reset `stopTick_` to 0, which is why the tick for `ms` is written last.
    stop();
    std::lock_guard lock(synth_.mutex());
    if (!player_ || fluid().fluid_player_get_status(player_) == FLUID_PLAYER_DONE) newPlayer();
    // `ms` is clamped to the file, so -500 becomes 0 and anything past the end becomes the length.
    stopTick_ = tempo_.msToTicks(std::clamp<double>(ms, 0, tempo_.lengthMs()));
}

QString SequencerDevice::mode() {
    if (state_ == State::Playing && finished()) {
        state_ = State::Stopped;
        // After a natural end, the saved tick becomes the last one, so the position reads the
        // file's length.
        stopTick_ = tempo_.totalTicks();
    }
    return modeWord(state_);
}

qint64 SequencerDevice::positionMs() {
    std::lock_guard lock(synth_.mutex());
    if (!player_) return 0;
    // While stopped or paused, the position comes from the saved tick. Adding 0.5 rounds, so
    // 1234.6 ms reads 1235.
    if (state_ != State::Playing) return qint64(tempo_.ticksToMs(stopTick_) + 0.5);
    return qint64(tempo_.ticksToMs(fluid().fluid_player_get_current_tick(player_)) + 0.5);
}

std::vector<Track> SequencerDevice::tracks() {
    return {Track{0, qint64(tempo_.lengthMs() + 0.5)}};
}

void SequencerDevice::setLooping(bool on) {
    // Stored so that players made later by `newPlayer` loop the same way.
    looping_ = on;
    std::lock_guard lock(synth_.mutex());
    if (player_) fluid().fluid_player_set_loop(player_, on ? -1 : 1);
}

}  // namespace vel::media::mci
