// Archives through libarchive: ZIP written (an existing archive updated: same
// names replaced, the others kept), every format libarchive knows read. An
// archive is written beside its old self and renamed into place; extraction
// never writes outside its destination.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vel {

// What to put into an archive: names (wildcards allowed in the last part)
// relative to the base folder; a folder goes in with everything below it.
struct ArchiveRequest {
    QString archive;
    QString baseFolder;  // empty: the current folder
    QStringList fileParts;
    bool keepPermissions = false;
};

struct ArchiveResult {
    bool ok = true;
    int code = 0;         // the first failure's error number (errno or libarchive's)
    QString problem;      // what failed, with the system's description
    QStringList skipped;  // entries refused because they would leave the destination
};

ArchiveResult writeZip(const ArchiveRequest& request);
// A cabinet (MSZIP) of the regular files the request names, "\" between
// folder names; an existing cabinet is replaced whole.
ArchiveResult writeCab(const ArchiveRequest& request);

// Extracts every entry below `destination` (created when missing). An entry
// with "..", an absolute path or a link leading outside is skipped and listed.
// `mayReplace` is asked before an existing file is replaced.
ArchiveResult extractArchive(const QString& archive, const QString& destination,
                             bool keepPermissions,
                             const std::function<bool(const QString&)>& mayReplace);

}  // namespace vel
