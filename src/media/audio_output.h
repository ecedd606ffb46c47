// Where played sound goes: the desktop's output, a null output, or WAV files
// in a folder (the setting VELMORA_AUDIO). Every player builds its GStreamer
// pipeline's tail here, so all media share one decision.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <memory>

namespace vel::media {

enum class AudioMode { Auto, Null, File };

struct AudioSetting {
    AudioMode mode = AudioMode::Null;
    QString folder;  // for File
};

// The setting in force; "auto" without an output device becomes Null after one
// line on standard error (once per process).
AudioSetting audioSetting();

// Starts GStreamer once per process (and chooses Qt's GStreamer media backend).
void ensureGstreamer();

// Numbering of capture files starts again at 1 (a new run).
void resetCaptureNumbering();

class WavCapture;

// The end of a player's pipeline: a bin with one sink pad that plays, drops or
// records what reaches it, in real time. `kind` names capture files
// ("wave", "midi", "mp3", "cd", "melody").
class AudioTail {
  public:
    explicit AudioTail(const char* kind);
    ~AudioTail();
    AudioTail(const AudioTail&) = delete;
    AudioTail& operator=(const AudioTail&) = delete;
    // The bin to add to a pipeline (owned by the pipeline once added).
    GstElement* element() const { return bin_; }
    // Completes the capture file, if any (after the pipeline went to NULL).
    void finish();
    // The capture file's path, empty when not capturing.
    QString captureFile() const;

  private:
    GstElement* bin_ = nullptr;
    std::shared_ptr<WavCapture> capture_;
};

}  // namespace vel::media
