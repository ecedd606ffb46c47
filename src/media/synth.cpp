// FluidSynth synthesizers rendering in real time, and the run's MIDI capture.
#include "media/synth.h"

#include <gst/app/gstappsrc.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include "media/fluid_api.h"
#include "media/midi_file.h"

namespace vel::media {

namespace {

constexpr int kBlockFrames = 512;

}  // namespace

QString soundfontPath() {
    const QString set = qEnvironmentVariable("VELMORA_SOUNDFONT");
    return set.isEmpty() ? QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2") : set;
}

namespace capture {

namespace {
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
    static const bool wanted = qEnvironmentVariableIsSet("VELMORA_MIDI_CAPTURE");
    if (!wanted) return;
    QMutexLocker lock(&mutex);
    if (!clock.isValid()) clock.start();
    messages.push_back({clock.elapsed(), QByteArray(reinterpret_cast<const char*>(bytes), length)});
}

void writeFile() {
    const QString path = qEnvironmentVariable("VELMORA_MIDI_CAPTURE");
    if (path.isEmpty()) return;
    QMutexLocker lock(&mutex);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(writeSmf(messages));
}

}  // namespace capture

void sendToSynth(fluid_synth_t* synth, const unsigned char* b, int length) {
    if (length < 1) return;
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
    if (!synth_ || fluid().fluid_synth_sfload(synth_, QFile::encodeName(font).constData(), 1) < 0) {
        if (error)
            *error = QStringLiteral("General MIDIのサウンドフォントが見つかりません。\r\n") + font;
        close();
        return false;
    }
    ensureGstreamer();
    source_ = gst_element_factory_make("appsrc", nullptr);
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                        G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, rate_,
                                        "channels", G_TYPE_INT, 2, nullptr);
    // A small queue keeps what is heard close to what the synthesizer renders.
    g_object_set(source_, "caps", caps, "format", GST_FORMAT_TIME, "max-bytes",
                 guint64(kBlockFrames * 4 * 4), "block", FALSE, nullptr);
    gst_caps_unref(caps);
    g_signal_connect(source_, "need-data", G_CALLBACK(onNeedData), this);
    frames_ = 0;
    if (!output_.open(source_, kind, AudioEffects{}, error)) {
        source_ = nullptr;
        close();
        return false;
    }
    output_.play();
    return true;
}

void Synth::close() {
    output_.close();
    source_ = nullptr;
    std::lock_guard lock(mutex_);
    if (synth_) fluid().delete_fluid_synth(synth_);
    if (settings_) fluid().delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
}

void Synth::onNeedData(GstElement*, guint, gpointer self) {
    static_cast<Synth*>(self)->render();
}

// Renders one block with its time stamp; the sink's clock paces the calls.
void Synth::render() {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kBlockFrames * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    {
        std::lock_guard lock(mutex_);
        if (synth_)
            fluid().fluid_synth_write_s16(synth_, kBlockFrames, map.data, 0, 2, map.data, 1, 2);
    }
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(frames_, GST_SECOND, rate_);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(kBlockFrames, GST_SECOND, rate_);
    frames_ += kBlockFrames;
    if (source_)
        gst_app_src_push_buffer(GST_APP_SRC(source_), buffer);
    else
        gst_buffer_unref(buffer);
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
    for (unsigned char channel = 0; channel < 16; ++channel) {
        const unsigned char off[3] = {static_cast<unsigned char>(0xb0 | channel), 123, 0};
        send(off, 3);
    }
}

}  // namespace vel::media
