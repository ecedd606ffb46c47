// The sequencer device: FluidSynth's MIDI file player on a synthesizer of its
// own; positions follow the file's tempo map.
#pragma once

#include "media/mci/mci_device.h"
#include "media/midi_file.h"
#include "media/synth.h"

namespace vel::media::mci {

class SequencerDevice : public Device {
  public:
    ~SequencerDevice() override;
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

  private:
    static int onEvent(void* self, fluid_midi_event_t* event);
    void newPlayer();
    bool finished();

    Synth synth_;
    fluid_player_t* player_ = nullptr;
    TempoMap tempo_;
    QString file_;
    using State = PlayState;
    State state_ = State::Stopped;
    qint64 stopTick_ = 0;
    std::optional<qint64> toMs_;
    bool looping_ = false;
};

}  // namespace vel::media::mci
