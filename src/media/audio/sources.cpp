// Files, CD tracks and generated sound as the first part of a pipeline.
#include "media/audio/sources.h"

#include <gst/app/gstappsrc.h>

#include <QFile>
#include <cstring>

namespace vel::media {

namespace {

// 512 frames of 4 bytes make 2048-byte blocks, about 11.6 ms each at 44100 Hz.
constexpr int kBlockFrames = 512;
constexpr int kFrameBytes = 4;  // 16-bit stereo

// What a generated source keeps between blocks; it lives as long as the
// source element.
struct Generator {
    RenderAudio render;
    int rate = 44100;
    // Frames rendered so far; the next block's time stamp comes from it.
    quint64 frames = 0;
};

// Renders one block with its time stamp; the sink's clock paces the calls.
void onNeedData(GstElement* source, guint, gpointer data) {
    auto* g = static_cast<Generator*>(data);
    // A fresh buffer for each block, handed over to appsrc by the push.
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kBlockFrames * kFrameBytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // Zeroed first, so any samples render leaves unwritten play as silence.
    std::memset(map.data, 0, map.size);
    g->render(reinterpret_cast<qint16*>(map.data), kBlockFrames);
    gst_buffer_unmap(buffer, &map);
    // Example at 44100 Hz: after three blocks frames is 1536, so the stamp is 1536/44100 s, about
    // 34.8 ms, and each block lasts about 11.6 ms.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(g->frames, GST_SECOND, g->rate);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(kBlockFrames, GST_SECOND, g->rate);
    g->frames += kBlockFrames;
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
}

}  // namespace

GstElement* makeFileSource(const QString& path) {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* file = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_bin_add_many(GST_BIN(bin), file, decode, nullptr);
    gst_element_link(file, decode);
    // decodebin's pad appears late: a ghost pad without target is filled then.
    GstPad* ghost = gst_ghost_pad_new_no_target("src", GST_PAD_SRC);
    gst_element_add_pad(bin, ghost);
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer g) {
                         // Only the first audio pad becomes the target; once one is set, every
                         // later pad is ignored.
                         GstPad* target = gst_ghost_pad_get_target(GST_GHOST_PAD(g));
                         if (target) {
                             gst_object_unref(target);
                             return;
                         }
                         GstCaps* caps = gst_pad_query_caps(pad, nullptr);
                         const gchar* name =
                             gst_structure_get_name(gst_caps_get_structure(caps, 0));
                         if (g_str_has_prefix(name, "audio/"))
                             gst_ghost_pad_set_target(GST_GHOST_PAD(g), pad);
                         gst_caps_unref(caps);
                     }),
                     ghost);
    return bin;
}

GstElement* makeCdSource(const QString& device, int track) {
    // Null when GStreamer has no cdiocddasrc element; openCdTrack then fails.
    GstElement* source = gst_element_factory_make("cdiocddasrc", nullptr);
    if (source)
        g_object_set(source, "device", QFile::encodeName(device).constData(), "track", guint(track),
                     nullptr);
    return source;
}

GstElement* makeGeneratedSource(int rate, RenderAudio render) {
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    if (!source) return nullptr;
    // Interleaved signed 16-bit little-endian stereo, the layout RenderAudio fills. The queue
    // below holds at most four blocks, 8192 bytes, about 46 ms at 44100 Hz.
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                        G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, rate,
                                        "channels", G_TYPE_INT, 2, nullptr);
    // A small queue keeps what is heard close to what is rendered.
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "max-bytes",
                 guint64(kBlockFrames * kFrameBytes * 4), "block", FALSE, nullptr);
    gst_caps_unref(caps);
    // Attached to the element and deleted with it, so the need-data callback's pointer stays valid
    // as long as the source exists.
    auto* generator = new Generator{std::move(render), rate, 0};
    g_object_set_data_full(G_OBJECT(source), "velmora-generator", generator,
                           [](gpointer g) { delete static_cast<Generator*>(g); });
    g_signal_connect(source, "need-data", G_CALLBACK(onNeedData), generator);
    return source;
}

}  // namespace vel::media
