// "演奏": melodies of up to six voices on a General MIDI synthesizer of their
// own, with the system items "音色" and "テンポ".
#pragma once

#include <QString>
#include <array>

#include "core/engine.h"
#include "media/synth.h"

namespace vel::media {

// One voice of the melody player; kept between melodies of a run.
struct MelodyPart {
    int channel = 0;
    int octaveBase = 0;  // MIDI note of ド; 0 until first used
    double length = 4;   // current length number
    int instrument = 1;
};

class MelodyPlayer {
  public:
    explicit MelodyPlayer(Engine& engine) : engine_(engine) {}
    static MelodyPlayer& of(Engine& e);

    // Plays a melody text; returns when it has ended or a stop was requested.
    void play(const QString& text);
    // Closes the output (the stop statement, the end of a run).
    void close() { output_.close(); }
    void resetRun();
    const MelodyPart& part(int k) const { return parts_.at(k); }

    qint16 tempo = 0;       // beats per minute; 0 means 120
    qint16 instrument = 1;  // program sent to every voice at a start

  private:
    struct Voice;
    bool start();
    void playToken(Voice& v, const QString& token, double startsAt);
    void send(int status, int data1, int data2 = -1);
    // Waits in the event loop until `dueMs` on the melody's clock.
    void waitUntil(double dueMs);

    Engine& engine_;
    Synth output_;
    std::array<MelodyPart, 6> parts_{};
    double beatMs_ = 500;
};

// Full-width forms of ASCII characters and the blank.
QString toFullWidth(const QString& text);

void registerMelodyHandlers(HandlerTables& t);
// Hooks the media and melody state into the engine's run start and end, so
// that the run's clock and settings start with every run.
void installMedia(Engine& engine);

}  // namespace vel::media
