// What the MCI interpreter asks of a device: playing, positions in
// milliseconds, and its tracks (one for a file, several for a CD).
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "media/play_state.h"

namespace vel::media::mci {

// Error numbers the interpreter gives; their texts are in the resources.
enum Error : int {
    kOk = 0,
    kFileNotFound = 1,
    kCannotPlay = 2,
    kNoCdDrive = 3,
    kNoDisc = 4,
    kUnsupported = 5,
    kUnknownCommand = 6,
    kNotOpen = 7,
    kAliasInUse = 8,
    kBadParameter = 9,
    kUnknownType = 10,
    kNoSoundfont = 11,
    kBadTime = 12,
    kMissingParameter = 13,
};

struct OpenRequest {
    QString element;    // file, or the drive of a CD
    qint64 parent = 0;  // a window's handle, 0 for none
    QString kind;       // capture kind for the output
};

struct Track {
    qint64 startMs = 0, lengthMs = 0;
};

class Device {
  public:
    virtual ~Device() = default;
    // Returns once the medium has loaded or failed; an Error number. `detail`
    // may receive a library's own words for the failure.
    virtual int open(const OpenRequest& request, QString* detail) = 0;
    virtual void play(qint64 fromMs, std::optional<qint64> toMs) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    // "playing", "paused", "stopped", "not ready", "open".
    virtual QString mode() = 0;
    virtual qint64 positionMs() = 0;
    virtual std::vector<Track> tracks() = 0;
    virtual void setLooping(bool on) = 0;
    virtual bool setDoor(bool open) {
        (void)open;
        return false;
    }
    virtual bool mediaPresent() { return true; }
    qint64 lengthMs() {
        qint64 total = 0;
        for (const Track& t : tracks()) total = std::max(total, t.startMs + t.lengthMs);
        return total;
    }
};

}  // namespace vel::media::mci
