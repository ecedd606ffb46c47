// Archives: ZIP written through libarchive, CAB through libgcab, LZH by our
// own writer; an existing archive is updated (same names replaced, the others
// kept). Every format libarchive knows is read. An archive is written beside
// its old self and renamed into place; extraction never writes outside its
// destination. libarchive is opened on first use: where it cannot be, ZIPs are
// not written and archives not read, and the result says why (ELIBACC).
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace vel {

// One source of an archive: a name (wildcards allowed in the last part)
// relative to its base folder; a folder goes in with everything below it.
struct ArchivePart {
    QString baseFolder;  // empty: the current folder
    QString filePart;
    bool operator==(const ArchivePart&) const = default;
};

// What to put into an archive, and how.
struct ArchiveRequest {
    QString archive;
    QList<ArchivePart> parts;
    bool keepPermissions = false;  // "-a1": modes stored and restored
    bool hideProgress = false;     // "-n1": no progress window
    bool progressAtOnce = false;   // "-jp1": the progress window without delay
    // Told the bytes done and the bytes in all as the job goes on; returning
    // false stops the job, which then fails (ECANCELED). May be left unset.
    std::function<bool(qint64 done, qint64 total)> progress;
};

// The bytes a job has done, for its progress callback.
struct ArchiveProgress {
    std::function<bool(qint64, qint64)> report;
    qint64 done = 0;
    qint64 total = 0;
    // Adds `n` bytes; false when the job must stop.
    bool add(qint64 n) {
        done += n;
        return !report || report(done, total);
    }
};

struct ArchiveResult {
    bool ok = true;
    int code = 0;         // the first failure's error number (errno or libarchive's)
    QString problem;      // what failed, with the system's description
    QStringList skipped;  // entries refused because they would leave the destination
};

ArchiveResult writeZip(const ArchiveRequest& request);
// A cabinet (MSZIP) of the regular files the request names, "\" between
// folder names; an existing cabinet is updated.
ArchiveResult writeCab(const ArchiveRequest& request);
// An LZH archive (level-2 headers, -lh5- or -lh0-) of the files and folders
// the request names; an existing archive is updated.
ArchiveResult writeLzh(const ArchiveRequest& request);

// For the writers that cannot copy entries from an old archive: one entry to
// write, the file on disk and its stored name ("/" between folder names).
struct ArchiveSource {
    QString path;
    QString name;
};

// The entries of an archive being written: the entries of the archive already
// there that the request does not name (taken out into a private folder that
// lives as long as this object), then the names the request gives, in order.
class ArchiveContents {
  public:
    ArchiveContents(const ArchiveRequest& request, ArchiveResult* result);
    const std::vector<ArchiveSource>& sources() const { return sources_; }

  private:
    std::unique_ptr<QTemporaryDir> old_;
    std::vector<ArchiveSource> sources_;
};

// The names below `base` (ending "/", or empty for the current folder) that a
// file part designates, folders followed by everything inside them.
void listArchiveNames(const QString& base, const QString& part, QStringList* out);
// Every stored name a request designates with the file it comes from, each
// name once (the first source naming it wins).
std::vector<ArchiveSource> requestedSources(const ArchiveRequest& request);
// The bytes of the regular files among the sources.
qint64 totalSize(const std::vector<ArchiveSource>& sources);
// Records that the job was stopped through its progress callback.
void failCancelled(ArchiveResult* result);
// A new name beside the archive for writing it before it replaces the old one.
QString temporaryArchiveName(const QString& archive);
// Renames the finished temporary archive into place, or removes it after a failure.
void finishArchive(const QString& temp, const QString& archive, ArchiveResult* result);

// Extracts every entry below `destination` (created when missing). An entry
// with "..", an absolute path or a link leading outside is skipped and listed.
// `mayReplace` is asked before an existing file is replaced.
// `progress`, when set, is told the bytes of the archive read so far and may
// stop the job.
ArchiveResult extractArchive(const QString& archive, const QString& destination,
                             bool keepPermissions,
                             const std::function<bool(const QString&)>& mayReplace,
                             const std::function<bool(qint64, qint64)>& progress = {});

}  // namespace vel
