// MP3 stream information and tags through TagLib.
#pragma once

#include "media/audio_backend.h"

namespace vel::media {

// ID3v1 tags are read and written in the host's system code page from the
// first call on (the first host given holds for the process).
void useCodePageForId3v1(const AudioHost& host);

// As AudioBackend::readMp3Info and writeMp3Tags say.
Mp3Error readTagLibMp3Info(const QString& path, Mp3Info* info);
bool writeTagLibMp3Tags(const QString& path, const Mp3Info& info);

}  // namespace vel::media
