// The source parts of a player's pipeline, each a single element with one
// "src" pad (null when GStreamer lacks the element).
#pragma once

#include <gst/gst.h>

#include <QString>

#include "media/audio_backend.h"

namespace vel::media {

// The file decoded by decodebin; its audio stream leaves by the pad.
GstElement* makeFileSource(const QString& path);

// `track` (from 1) of the disc or image at `device`.
GstElement* makeCdSource(const QString& device, int track);

// 16-bit stereo at `rate` Hz, time-stamped from 0, asked of `render` block by
// block as the sink's clock takes it.
GstElement* makeGeneratedSource(int rate, RenderAudio render);

}  // namespace vel::media
