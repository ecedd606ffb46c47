// A FluidSynth synthesizer of its own, rendering in real time into the audio
// output (auto, null or a WAV file) as a player of generated sound.
// Every message it receives is offered to the MIDI capture.
#pragma once

#include <fluidsynth.h>

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "media/audio_player.h"

namespace vel::media {

// The General MIDI soundfont: VELMORA_SOUNDFONT, else Debian's default.
QString soundfontPath();

// Messages sent to synthesizers, timed from the start of the run, written as
// a Standard MIDI File to VELMORA_MIDI_CAPTURE at the end of the run.
namespace capture {
void startRun();
void record(const unsigned char* bytes, int length);
void writeFile();
}  // namespace capture

class Synth {
  public:
    Synth() = default;
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Loads the soundfont and starts the output; false with `error` set (the
    // soundfont message and its path, or the output's failure).
    bool open(const char* kind, QString* error);
    void close();
    bool isOpen() const { return synth_ != nullptr; }

    // Runs `fn` with the synthesizer while the renderer is held off.
    void withSynth(const std::function<void(fluid_synth_t*)>& fn);
    // Sends one channel message (and records it).
    void send(const unsigned char* bytes, int length);
    // All notes off on every channel.
    void silence();
    fluid_synth_t* raw() const { return synth_; }
    fluid_settings_t* settings() const { return settings_; }
    std::mutex& mutex() { return mutex_; }

  private:
    // Fills one block of the output; silence once the synthesizer is gone.
    void render(qint16* samples, int frames);

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    AudioPlayer output_;
    std::mutex mutex_;
    int rate_ = 44100;
};

// Hands a message to FluidSynth as the raw bytes of a channel message.
void sendToSynth(fluid_synth_t* synth, const unsigned char* bytes, int length);

}  // namespace vel::media
