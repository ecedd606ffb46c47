/*
 * Loads the audio plugin once, on the first call to audioBackend, and passes it the program's
 * audio setting and code page converters. Every later call gets the same backend, or null with the
 * first load's reason.
 */
#include "media/audio_loader.h"

#include "platform/plugin_path.h"
#include "platform/textcodec.h"

namespace vel::media {

namespace {

// Set once the plugin's entry point is found, so that resetCaptureNumbering never causes a load.
bool loaded = false;

}  // namespace

AudioBackend* audioBackend(QString* problem) {
    static QString why;
    static AudioBackend* const backend = [] {
        chooseGstreamerForQt();
        const auto make = reinterpret_cast<MakeAudioBackend>(
            velmoraPluginEntry("libvelmora_audio.so", "velmoraMakeAudioBackend", &why));
        if (!make) return static_cast<AudioBackend*>(nullptr);
        loaded = true;
        return make(AudioHost{audioSetting(), fromSystemCodePage, toSystemCodePage});
    }();
    if (!backend && problem) *problem = why;
    return backend;
}

void resetCaptureNumbering() {
    if (loaded) audioBackend(nullptr)->resetCaptureNumbering();
}

void chooseGstreamerForQt() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

}  // namespace vel::media
