// Standard MIDI Files: the title a file names, its tempo map (ticks to
// milliseconds and back), and writing a captured message list as a file.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace vel::media {

// The text of the first track-name or text event near the start of the first
// track, in the system code page; empty when the file is not a MIDI file.
QString readMidiTitle(const QString& path);

// Tempo changes of a file, for converting ticks and milliseconds.
class TempoMap {
  public:
    // False when the file is not a readable MIDI file.
    bool load(const QString& path);
    double ticksToMs(qint64 tick) const;
    qint64 msToTicks(double ms) const;
    // The tick of the last event of any track.
    qint64 totalTicks() const { return totalTicks_; }
    double lengthMs() const { return ticksToMs(totalTicks_); }

  private:
    struct Change {
        qint64 tick;
        double ms;
        double usPerQuarter;
    };
    std::vector<Change> changes_;
    int division_ = 480;
    qint64 totalTicks_ = 0;
};

// One message as sent to a synthesizer, at a time in milliseconds.
struct TimedMessage {
    qint64 ms;
    QByteArray bytes;
};

// A format-0 file at 1000 ticks per quarter note and 60 beats per minute, so a
// tick is a millisecond.
QByteArray writeSmf(const std::vector<TimedMessage>& messages);

}  // namespace vel::media
