// Media through GStreamer pipelines, with our own play/pause/stop state so that
// a finished medium reads "stopped" as the devices report it.
#include "media/audio/gst_player.h"

#include <algorithm>

#include "media/audio/sources.h"

namespace vel::media {

namespace {

// Limit on each wait for a pending state change: the preroll in open and the waits around a seek.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;

// Takes every error message waiting on the bus and returns the first one's text. The result is
// empty when the preroll failed or timed out without posting an error.
QString errorOf(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    QString text;
    while (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* err = nullptr;
        gst_message_parse_error(m, &err, nullptr);
        if (text.isEmpty() && err) text = QString::fromUtf8(err->message);
        if (err) g_error_free(err);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return text;
}

}  // namespace

GstPlayer::~GstPlayer() {
    close();
}

// Keeps pointers to the four elements that applyEffects sets. The bin owns them, so they die with
// the pipeline and close clears the pointers.
GstElement* GstPlayer::buildEffects() {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* first = gst_element_factory_make("audioconvert", nullptr);
    pitch_ = gst_element_factory_make("pitch", nullptr);
    GstElement* convert2 = gst_element_factory_make("audioconvert", nullptr);
    volume_ = gst_element_factory_make("volume", nullptr);
    panorama_ = gst_element_factory_make("audiopanorama", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    rateCaps_ = gst_element_factory_make("capsfilter", nullptr);
    gst_bin_add_many(GST_BIN(bin), first, pitch_, convert2, volume_, panorama_, resample, rateCaps_,
                     nullptr);
    gst_element_link_many(first, pitch_, convert2, volume_, panorama_, resample, rateCaps_,
                          nullptr);
    // Ghost pads expose the first converter's sink and the caps filter's source, so the bin links
    // like a single element.
    GstPad* in = gst_element_get_static_pad(first, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", in));
    gst_object_unref(in);
    GstPad* out = gst_element_get_static_pad(rateCaps_, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(out);
    return bin;
}

// Pitch and tempo through soundtouch; the louder side's volume as the overall
// level and the panorama's balance method for the quieter side.
void GstPlayer::applyEffects() {
    // Null when the medium was opened without effects or is closed; effects_ then only records the
    // new values.
    if (!pitch_) return;
    g_object_set(pitch_, "tempo", effects_.speed / 100.0f, "pitch", effects_.pitch / 100.0f,
                 nullptr);
    // Example: left 100, right 50 gives volume 1.0 and panorama -(1 - 50/100) = -0.5, toward the
    // left. Left 40, right 80 gives volume 0.8 and panorama 1 - 40/80 = 0.5. Equal sides, or both
    // at 0, keep it centred.
    const int louder = std::max(effects_.volumeLeft, effects_.volumeRight);
    g_object_set(volume_, "volume", louder / 100.0, nullptr);
    float panorama = 0;
    if (louder > 0 && effects_.volumeLeft != effects_.volumeRight) {
        panorama = effects_.volumeLeft > effects_.volumeRight
                       ? -(1.0f - effects_.volumeRight / float(louder))
                       : 1.0f - effects_.volumeLeft / float(louder);
    }
    g_object_set(panorama_, "method", 1, "panorama", panorama, nullptr);
    // A rate of 0 allows any caps, so the resampler keeps the medium's rate; 22050 forces 22050 Hz
    // output. Likewise, speed 150 above became tempo 1.5.
    GstCaps* caps = effects_.rate > 0 ? gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT,
                                                            effects_.rate, nullptr)
                                      : gst_caps_new_any();
    g_object_set(rateCaps_, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void GstPlayer::setEffects(const AudioEffects& effects) {
    effects_ = effects;
    applyEffects();
}

bool GstPlayer::open(GstElement* source, const char* kind, const AudioEffects& effects,
                     QString* error) {
    // Finishes any earlier capture file and frees the old pipeline before the new tail is made.
    close();
    effects_ = effects;
    tail_ = std::make_unique<AudioTail>(kind, setting_);
    pipeline_ = gst_pipeline_new(nullptr);
    GstElement* tail = tail_->element();
    gst_bin_add_many(GST_BIN(pipeline_), source, tail, nullptr);
    GstElement* next = tail;
    if (effects.enabled) {
        next = buildEffects();
        gst_bin_add(GST_BIN(pipeline_), next);
        gst_element_link(next, tail);
        applyEffects();
    }
    gst_element_link(source, next);
    // PAUSED makes the pipeline preroll, so a medium that cannot be decoded fails here rather than
    // at play.
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    GstState now = GST_STATE_NULL;
    const GstStateChangeReturn r = gst_element_get_state(pipeline_, &now, nullptr, kOpenTimeout);
    // A timeout leaves now short of PAUSED and also counts as failure.
    if (r == GST_STATE_CHANGE_FAILURE || now != GST_STATE_PAUSED) {
        if (error) *error = errorOf(pipeline_);
        close();
        return false;
    }
    state_ = State::Stopped;
    endPosition_ = -1;
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Installed only after a successful preroll. The handler runs on the thread that posts each
    // message, and whatever it passes stays on the bus for poll.
    gst_bus_set_sync_handler(bus, onBusMessage, this, nullptr);
    gst_object_unref(bus);
    return true;
}

// The end of a looping medium: seek back to the start from GStreamer's own
// thread pool (seeking from the streaming thread that posted the end is not
// allowed), and keep the end from the bus.
GstBusSyncReply GstPlayer::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<GstPlayer*>(data);
    // Only an end while looping and playing is taken here. looping_ and playing_ are atomic
    // because this runs off the caller's thread.
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_EOS || !self->looping_ || !self->playing_)
        return GST_BUS_PASS;
    gst_element_call_async(
        self->pipeline_,
        [](GstElement* pipeline, gpointer) {
            gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
        },
        nullptr, nullptr);
    // Dropping the message leaves its reference with this handler, which must release it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

bool GstPlayer::openFile(const QString& path, const char* kind, const AudioEffects& effects,
                         QString* error) {
    ensureGstreamer();
    return open(makeFileSource(path), kind, effects, error);
}

bool GstPlayer::openCdTrack(const QString& device, int track, const char* kind, QString* error) {
    ensureGstreamer();
    GstElement* source = makeCdSource(device, track);
    // A missing CD element returns false and leaves error untouched.
    if (!source) return false;
    return open(source, kind, AudioEffects{}, error);
}

bool GstPlayer::openGenerated(int rate, RenderAudio render, const char* kind, QString* error) {
    ensureGstreamer();
    GstElement* source = makeGeneratedSource(rate, std::move(render));
    if (!source) return false;
    return open(source, kind, AudioEffects{}, error);
}

void GstPlayer::close() {
    // Cleared first so the bus handler no longer restarts the medium while the pipeline shuts
    // down.
    playing_ = false;
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    pitch_ = volume_ = panorama_ = rateCaps_ = nullptr;
    // The capture file is completed only after the pipeline reached NULL.
    if (tail_) tail_->finish();
    tail_.reset();
    state_ = State::Stopped;
}

void GstPlayer::play() {
    if (!pipeline_) return;
    // Polling first picks up an end that arrived since the last call, so a finished medium
    // restarts from 0 instead of staying at its end.
    poll();
    if (state_ == State::Stopped && endPosition_ >= 0) seek(0);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    state_ = State::Playing;
    playing_ = true;
}

void GstPlayer::pause() {
    // Pause works only from Playing, so a stopped medium never turns into a paused one.
    if (!pipeline_ || state_ != State::Playing) return;
    playing_ = false;
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    state_ = State::Paused;
}

void GstPlayer::stop() {
    if (!pipeline_) return;
    playing_ = false;
    // Pausing rather than going to NULL keeps the position and preroll; only state_ tells stop
    // from pause.
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    state_ = State::Stopped;
}

void GstPlayer::seek(qint64 ms) {
    if (!pipeline_) return;
    // Lets any state change in progress settle before seeking; the second wait lets the flushing
    // seek preroll at the new place before seek returns.
    gst_element_get_state(pipeline_, nullptr, nullptr, kOpenTimeout);
    // Negative times become 0; 1500 ms becomes 1 500 000 000 ns.
    gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            std::max<qint64>(0, ms) * GST_MSECOND);
    gst_element_get_state(pipeline_, nullptr, nullptr, kOpenTimeout);
    // The end is left behind, so position queries the pipeline again.
    endPosition_ = -1;
}

qint64 GstPlayer::position() {
    if (!pipeline_) return 0;
    poll();
    // After an end or error the frozen value is reported: the length at an end of stream, the
    // position at an error.
    if (endPosition_ >= 0) return endPosition_;
    gint64 pos = 0;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &pos)) return 0;
    // Integer division truncates: 1 234 567 890 ns reads as 1234 ms.
    return pos / GST_MSECOND;
}

qint64 GstPlayer::length() {
    if (!pipeline_) return 0;
    gint64 len = 0;
    if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &len)) return 0;
    return len / GST_MSECOND;
}

GstPlayer::State GstPlayer::state() {
    poll();
    return state_;
}

void GstPlayer::poll() {
    if (!pipeline_) return;
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Only ends and errors are taken; other messages stay on the bus.
    while (GstMessage* m =
               gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        const bool eos = GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
        gst_message_unref(m);
        // An end that reached the bus while looping and playing also restarts from 0.
        if (eos && looping_ && state_ == State::Playing) {
            seek(0);
            continue;
        }
        // Any other end or error stops the medium and freezes what position reports.
        endPosition_ = eos ? length() : position();
        state_ = State::Stopped;
    }
    gst_object_unref(bus);
}

}  // namespace vel::media
