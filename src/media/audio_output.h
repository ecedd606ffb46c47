// Where played sound goes: the desktop's output, a null output, or WAV files
// in a folder (the setting VELMORA_AUDIO). Every player's output follows this
// one decision.
#pragma once

#include <QString>

namespace vel::media {

enum class AudioMode { Auto, Null, File };

struct AudioSetting {
    AudioMode mode = AudioMode::Null;
    QString folder;  // for File
};

// The setting in force; "auto" without an output device becomes Null after one
// line on standard error (once per process).
AudioSetting audioSetting();

}  // namespace vel::media
