// The end of every player's pipeline: the desktop's output, a null output or
// a WAV file, as the audio setting says.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <memory>

#include "media/audio_output.h"

namespace vel::media {

// Starts GStreamer once per process.
void ensureGstreamer();

// Numbering of capture files starts again at 1 (a new run).
void restartCaptureFileNumbers();

class WavCapture;

// A bin with one sink pad that plays, drops or records what reaches it, in
// real time. `kind` names capture files ("wave", "midi", "mp3", "cd", "melody").
class AudioTail {
  public:
    AudioTail(const char* kind, const AudioSetting& setting);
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
