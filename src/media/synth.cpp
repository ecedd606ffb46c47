// FluidSynth synthesizers rendering in real time, and the run's MIDI capture.
#include "media/synth.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include "media/fluid_api.h"
#include "media/midi_file.h"

namespace vel::media {

QString soundfontPath() {
    const QString set = qEnvironmentVariable("VELMORA_SOUNDFONT");
    return set.isEmpty() ? QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2") : set;
}

namespace capture {

namespace {
// Guards `clock` and `messages`, which `record` may touch from whichever thread sends to a
// synthesizer.
QMutex mutex;
QElapsedTimer clock;
std::vector<TimedMessage> messages;
}  // namespace

void startRun() {
    QMutexLocker lock(&mutex);
    messages.clear();
    clock.start();
}

void record(const unsigned char* bytes, int length) {
    // The variable is checked once per process; when it is unset, nothing is ever recorded.
    static const bool wanted = qEnvironmentVariableIsSet("VELMORA_MIDI_CAPTURE");
    if (!wanted) return;
    QMutexLocker lock(&mutex);
    // Without `startRun`, times count from the first recorded message.
    if (!clock.isValid()) clock.start();
    // Stamps are elapsed milliseconds, which writeSmf writes directly as ticks.
    messages.push_back({clock.elapsed(), QByteArray(reinterpret_cast<const char*>(bytes), length)});
}

void writeFile() {
    const QString path = qEnvironmentVariable("VELMORA_MIDI_CAPTURE");
    if (path.isEmpty()) return;
    QMutexLocker lock(&mutex);
    QFile f(path);
    // When the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(writeSmf(messages));
}

}  // namespace capture

void sendToSynth(fluid_synth_t* synth, const unsigned char* b, int length) {
    if (length < 1) return;
    // The channel comes from the low nibble; missing data bytes read as 0.
    const int channel = b[0] & 0x0f;
    const int d1 = length > 1 ? b[1] : 0, d2 = length > 2 ? b[2] : 0;
    switch (b[0] & 0xf0) {
        case 0x80:
            fluid().fluid_synth_noteoff(synth, channel, d1);
            break;
        case 0x90:
            fluid().fluid_synth_noteon(synth, channel, d1, d2);
            break;
        case 0xa0:
            fluid().fluid_synth_key_pressure(synth, channel, d1, d2);
            break;
        case 0xb0:
            fluid().fluid_synth_cc(synth, channel, d1, d2);
            break;
        case 0xc0:
            fluid().fluid_synth_program_change(synth, channel, d1);
            break;
        case 0xd0:
            fluid().fluid_synth_channel_pressure(synth, channel, d1);
            break;
        case 0xe0:
            // Pitch bend joins the 7-bit LSB and MSB into 14 bits, so d1 = 0 and d2 = 64 give
            // 8192.
            fluid().fluid_synth_pitch_bend(synth, channel, d1 | (d2 << 7));
            break;
        default:
            break;
    }
}

Synth::~Synth() {
    close();
}

bool Synth::open(const char* kind, QString* error) {
    // Reopening first frees any synthesizer and output already held.
    close();
    const QString font = soundfontPath();
    if (!QFile::exists(font)) {
        if (error)
            *error = QStringLiteral("General MIDIのサウンドフォントが見つかりません。\r\n") + font;
        return false;
    }
    if (!fluid().missing.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("MIDIを鳴らすライブラリが読み込めません。\r\n") + fluid().missing;
        return false;
    }
    settings_ = fluid().new_fluid_settings();
    // Samples load when a preset first needs them: the large General MIDI font
    // then opens in a fraction of the time.
    fluid().fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    fluid().fluid_settings_setnum(settings_, "synth.sample-rate", rate_);
    fluid().fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = fluid().new_fluid_synth(settings_);
    // A font that fails to load gets the same message as a missing one.
    if (!synth_ || fluid().fluid_synth_sfload(synth_, QFile::encodeName(font).constData(), 1) < 0) {
        if (error)
            *error = QStringLiteral("General MIDIのサウンドフォントが見つかりません。\r\n") + font;
        // Frees the settings created above.
        close();
        return false;
    }
    // The output calls this from its streaming thread for each block it needs.
    const auto render = [this](qint16* samples, int frames) { this->render(samples, frames); };
    if (!output_.openGenerated(rate_, render, kind, error)) {
        close();
        return false;
    }
    output_.play();
    return true;
}

void Synth::close() {
    // The output is closed before the lock is taken. After the lock is released, `render` finds
    // `synth_` null and writes nothing.
    output_.close();
    std::lock_guard lock(mutex_);
    if (synth_) fluid().delete_fluid_synth(synth_);
    if (settings_) fluid().delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
}

// Called by the output's streaming thread, which the sink's clock paces.
void Synth::render(qint16* samples, int frames) {
    std::lock_guard lock(mutex_);
    // Writes interleaved stereo: left at offset 0 and right at offset 1, each with stride 2.
    if (synth_) fluid().fluid_synth_write_s16(synth_, frames, samples, 0, 2, samples, 1, 2);
}

void Synth::withSynth(const std::function<void(fluid_synth_t*)>& fn) {
    std::lock_guard lock(mutex_);
    if (synth_) fn(synth_);
}

void Synth::send(const unsigned char* bytes, int length) {
    capture::record(bytes, length);
    withSynth([&](fluid_synth_t* s) { sendToSynth(s, bytes, length); });
}

void Synth::silence() {
    // Sends control change 123 on all 16 channels through `send`, so these messages are captured
    // too.
    for (unsigned char channel = 0; channel < 16; ++channel) {
        const unsigned char off[3] = {static_cast<unsigned char>(0xb0 | channel), 123, 0};
        send(off, 3);
    }
}

}  // namespace vel::media
