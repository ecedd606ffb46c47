// The audio plugin (libvelmora_audio.so), loaded when a script first plays
// or opens a sound: GStreamer, TagLib and libsndfile come in with it.
#pragma once

#include <QString>

#include "media/audio_backend.h"

namespace vel::media {

// The backend, loaded on the first call; null with the reason in `problem`
// when the plugin cannot be loaded.
AudioBackend* audioBackend(QString* problem);

// Numbering of capture files starts again at 1 (a new run); loads nothing.
void resetCaptureNumbering();

// Qt Multimedia (video) plays through GStreamer as the audio players do,
// unless the user chose its backend.
void chooseGstreamerForQt();

}  // namespace vel::media
