// The output side of every player: auto, null or WAV files, in real time.
#include "media/audio/audio_tail.h"

#include <gst/app/gstappsink.h>
#include <sndfile.h>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace vel::media {

namespace {

// This counter is shared by every capture tail and names the WAV files. It is atomic, so tails
// made on different threads still get distinct numbers.
std::atomic<int> captureCounter{0};

}  // namespace

// The function-local static runs gst_init exactly once, even when the first tails are made on
// several threads at once. Each AudioTail calls this before making elements.
void ensureGstreamer() {
    static const bool started = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)started;
}

// The next capture tail made after this call gets file number 1 again.
void restartCaptureFileNumbers() {
    captureCounter = 0;
}

// A WAV file written from the samples an appsink hands over; its header is
// completed when it is closed, so a stopped or closed player leaves a whole file.
class WavCapture {
  public:
    explicit WavCapture(QString path) : path_(std::move(path)) {}
    ~WavCapture() { close(); }

    // Called from the appsink's streaming thread through onSample. The file opens on the first
    // sample, so its rate and channels follow that sample's caps. Once closed_ is set, later
    // samples are dropped rather than reopening the file.
    void write(GstSample* sample) {
        QMutexLocker lock(&mutex_);
        if (!file_ && !closed_) openFor(gst_sample_get_caps(sample));
        if (!file_) return;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        // The bytes are written as they come, and the capsfilter's S16LE interleaved format is
        // what makes them match the file's 16-bit PCM.
        sf_write_raw(file_, map.data, static_cast<sf_count_t>(map.size));
        gst_buffer_unmap(buffer, &map);
    }

    // A second call does nothing. When no sample ever arrived, a 44100 Hz stereo file with no
    // samples is created, so the path always names a WAV file.
    void close() {
        QMutexLocker lock(&mutex_);
        if (closed_) return;
        closed_ = true;
        if (!file_) open(44100, 2);  // nothing played: an empty but valid file
        if (file_) sf_close(file_);
        file_ = nullptr;
    }
    const QString& path() const { return path_; }

  private:
    // The defaults stay in force when the caps are missing or carry no rate or channels field.
    void openFor(const GstCaps* caps) {
        int rate = 44100, channels = 2;
        if (caps && gst_caps_get_size(caps) > 0) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(s, "rate", &rate);
            gst_structure_get_int(s, "channels", &channels);
        }
        open(rate, channels);
    }
    void open(int rate, int channels) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // If sf_open fails, file_ stays null, so every later write returns early and close has
        // nothing to close.
        file_ = sf_open(QFile::encodeName(path_).constData(), SFM_WRITE, &info);
        // The header follows every write, so the file is whole at any moment:
        // when its medium stops as much as when it closes.
        if (file_) sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    }

    QString path_;
    QMutex mutex_;
    SNDFILE* file_ = nullptr;
    bool closed_ = false;
};

namespace {

// A null sample is reported to the appsink as end of stream.
GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    static_cast<WavCapture*>(data)->write(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// A null name lets GStreamer choose a unique element name, and the result is null when no such
// factory is installed.
GstElement* make(const char* factory) {
    return gst_element_factory_make(factory, nullptr);
}

}  // namespace

// Builds audioconvert, then audioresample, then a capsfilter only when capturing, then the sink.
// Null mode uses a fakesink with sync on, so playback still takes real time without sound.
AudioTail::AudioTail(const char* kind, const AudioSetting& setting) {
    ensureGstreamer();
    bin_ = gst_bin_new(nullptr);
    GstElement* convert = make("audioconvert");
    GstElement* resample = make("audioresample");
    GstElement* sink = nullptr;
    GstElement* caps = nullptr;
    if (setting.mode == AudioMode::Auto) {
        sink = make("autoaudiosink");
    } else if (setting.mode == AudioMode::Null) {
        sink = make("fakesink");
        g_object_set(sink, "sync", TRUE, nullptr);
    } else {
        caps = make("capsfilter");
        GstCaps* c = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved");
        g_object_set(caps, "caps", c, nullptr);
        gst_caps_unref(c);
        sink = make("appsink");
        // For example, the third tail made since the last restart, with kind "x", writes
        // folder/3-x.wav.
        const QString name = QStringLiteral("%1/%2-%3.wav")
                                 .arg(setting.folder)
                                 .arg(++captureCounter)
                                 .arg(QString::fromLatin1(kind));
        // The callback gets a raw pointer with no destroy function, so capture_ has to outlive any
        // sample the appsink can still deliver.
        capture_ = std::make_shared<WavCapture>(name);
        // With sync on, samples are taken at playback pace, and signals are off because the
        // callbacks set below deliver them instead.
        g_object_set(sink, "sync", TRUE, "emit-signals", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, capture_.get(), nullptr);
    }
    gst_bin_add_many(GST_BIN(bin_), convert, resample, sink, nullptr);
    if (caps) {
        gst_bin_add(GST_BIN(bin_), caps);
        gst_element_link_many(convert, resample, caps, sink, nullptr);
    } else {
        gst_element_link_many(convert, resample, sink, nullptr);
    }
    // The ghost pad exposes audioconvert's sink pad, so upstream links to the bin as if it were a
    // single element.
    GstPad* pad = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin_, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
}

AudioTail::~AudioTail() {
    finish();
}

// Closes the capture file and completes its header. In Auto and Null modes it does nothing, and
// the destructor calls it too.
void AudioTail::finish() {
    if (capture_) capture_->close();
}

// Empty for the Auto and Null modes, which write no file.
QString AudioTail::captureFile() const {
    return capture_ ? capture_->path() : QString();
}

}  // namespace vel::media
