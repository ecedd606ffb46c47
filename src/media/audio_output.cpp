// The output setting: auto, null or WAV files.
#include "media/audio_output.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace vel::media {

namespace {

// True when the desktop offers a sound server or the kernel knows a sound card.
bool outputDeviceExists() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A set PULSE_SERVER is enough on its own, whether or not the server it names answers.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    // Next come the PulseAudio or PipeWire sockets under the runtime folder, and only then the
    // kernel's card list.
    if (!runtime.isEmpty() && (QFile::exists(runtime + QStringLiteral("/pulse/native")) ||
                               QFile::exists(runtime + QStringLiteral("/pipewire-0"))))
        return true;
    QFile cards(QStringLiteral("/proc/asound/cards"));
    // An unreadable card list, a blank one, or one that says "no soundcards" all mean no device.
    if (!cards.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = cards.readAll();
    return !text.trimmed().isEmpty() && !text.contains("no soundcards");
}

AudioSetting readSetting() {
    // An unset variable reads as "auto", and so does any value that is not "file:…" or "null".
    const QString value = qEnvironmentVariable("VELMORA_AUDIO", QStringLiteral("auto")).trimmed();
    AudioSetting s;
    if (value.startsWith(QStringLiteral("file:"))) {
        s.mode = AudioMode::File;
        // For "file:/tmp/out", mid(5) gives "/tmp/out"; mkpath also creates any missing parent
        // folders.
        s.folder = value.mid(5);
        QDir().mkpath(s.folder);
    } else if (value == QStringLiteral("null")) {
        s.mode = AudioMode::Null;
    } else if (outputDeviceExists()) {
        s.mode = AudioMode::Auto;
    } else {
        // The Japanese message tells the user that no output device exists, so no sound will be
        // heard.
        std::fputs("音声出力装置がないため、音は出ません。\n", stderr);
        s.mode = AudioMode::Null;
    }
    return s;
}

}  // namespace

AudioSetting audioSetting() {
    // The function-local static runs readSetting, and so its warning, once on the first call;
    // later calls return copies.
    static const AudioSetting setting = readSetting();
    return setting;
}

}  // namespace vel::media
