// The archive statements' operands turned into what the archiver layer
// takes: the format named by the archive's extension, the switches of the
// option text, and the sources with their base folders. Kept apart from the
// statements so each rule can be tested alone.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/archiver.h"

namespace vel {

enum class ArchiveFormat { Zip, Cab, Lzh, Rar, Gca, Unknown };

// The format an archive name's extension names (case ignored).
ArchiveFormat archiveFormatOf(const QString& archive);

// Splits at any of `separators` where no bracket («「」『』（）()［］[]【】») is open.
QStringList splitOutsideBrackets(const QString& text, const QString& separators);

// Sets the switches of an option text such as "-n1 -a1 " on the request:
// "-n1" hides the progress window, "-jp1" shows it at once, "-a1" keeps
// modes; "-x1" and "-d1" are accepted (paths are always kept), others ignored.
void applyArchiveOptions(const QString& options, ArchiveRequest* request);

// The request for compressing `sources` (a list split at "," "、" "，"
// outside brackets) into `archive`. A source beginning with "/" (after "\"
// became "/") brings its own folder as base and its name (or "*.*") as file
// part; a relative source is the file part, `fromFolder` its base.
ArchiveRequest compressRequest(const QString& sources, const QString& fromFolder,
                               const QString& archive, const QString& options);

}  // namespace vel
