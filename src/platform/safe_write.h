// Writing files so that a failure never costs the old contents: a whole file is
// written beside the old one, flushed to disk and renamed over it; an append
// that fails is cut back to the old length. Every failure carries the
// system's own reason.
#pragma once

#include <QByteArray>
#include <QString>

namespace vel {

enum class WriteOutcome {
    Written,
    BadPlace,  // no such folder, a folder in the way, a bad name or a read-only file
    Failed,    // the system refused while writing: disk full, size limit, I/O error
};

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Written;
    QString reason;  // the system's description of the failure
    bool ok() const { return outcome == WriteOutcome::Written; }
};

// Replaces the file's contents with `bytes`. An ordinary file keeps its
// permissions and owner; a link is followed and stays a link. A target that is
// not an ordinary file (a device, a FIFO) is written in place without waiting
// for a reader; a file with several hard links is refused, because renaming a
// new file over one name would part it from the others.
WriteResult writeFileSafely(const QString& path, const QByteArray& bytes);

// Appends `bytes` in place, creating the file when missing; on failure the
// file is cut back to its old length.
WriteResult appendToFile(const QString& path, const QByteArray& bytes);

// Why a path cannot be written, or an empty text when it can be: a missing
// folder, a folder of that name, or a file without write bits (read-only for
// every user, root too).
QString unwritableReason(const QString& path);

}  // namespace vel
