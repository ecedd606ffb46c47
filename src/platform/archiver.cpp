/*
 * Writes ZIP archives and extracts any archive through libarchive, and provides the pieces the CAB
 * and LZH writers share. requestedSources expands each request part with listArchiveNames into
 * unique stored names. writeZip writes those names to a temporary file and then copies across the
 * old archive's entries that were not replaced; finishArchive renames the temporary file into
 * place or removes it. ArchiveContents does the same merge for writers that cannot copy entries,
 * by extracting the old archive into a private folder. Every step reports through fail, which
 * keeps only the first failure, so later steps check ok.
 */
#include "platform/archiver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include "core/textops.h"
#include "platform/archive_api.h"
#include "platform/dir_listing.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

// Declared here because keepOldEntries uses it before its definition further down.
QString storedName(struct archive_entry* e);

void fail(ArchiveResult* r, int code, const QString& what) {
    if (!r->ok) return;  // the first failure is the one to report
    r->ok = false;
    r->code = code;
    r->problem = what;
}

// Why nothing can be read or written: libarchive did not open or lacks a
// function this file calls.
void failNoLibrary(ArchiveResult* r) {
    fail(r, ELIBACC, QStringLiteral("no archive library (libarchive): ") + libarchive().missing);
}

// A null error string becomes a fixed text, so the problem is never empty.
QString archiveError(struct archive* a) {
    const ArchiveApi& la = libarchive();
    const char* s = la.archive_error_string(a);
    return s ? QString::fromUtf8(s) : QStringLiteral("unknown archive error");
}

}  // namespace

// Links are listed, never followed.
void listArchiveNames(const QString& base, const QString& part, QStringList* out) {
    QString folder, name;
    splitListArgument(part, &folder, &name);
    QStringList matches;
    // A name with wildcards is matched against the files and then the folders of base plus folder,
    // with "*.*" treated as "*". A plain name is taken as given, even if it does not exist.
    if (name.contains(u'*') || name.contains(u'?')) {
        const FolderEntries entries = readFolder(base + folder);
        const auto patterns =
            patternsOf(name == QStringLiteral("*.*") ? QStringLiteral("*") : name);
        QStringList names = filterNames(entries.files, patterns, folder);
        names << filterNames(entries.folders, patterns, folder);
        names.removeDuplicates();
        matches = names;
    } else {
        matches << folder + name;
    }
    for (const QString& m : matches) {
        out->append(m);
        const FolderEntries inner = readFolder(base + m);
        // A match that readFolder cannot read as a folder stops here. A link to a folder is listed
        // but not descended, so its target's contents never enter the archive.
        if (!inner.ok || QFileInfo(base + m).isSymLink()) continue;
        for (const QString& f : inner.files) out->append(m + u'/' + f);
        // Recursing with the full relative path as a plain part appends the folder itself and then
        // its contents, so every folder comes before what it holds.
        for (const QString& d : inner.folders) listArchiveNames(base, m + u'/' + d, out);
    }
}

namespace {

bool copyFileInto(struct archive* a, const QString& path, ArchiveResult* r,
                  ArchiveProgress* progress) {
    const ArchiveApi& la = libarchive();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(r, errno, path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    char buffer[65536];
    // Progress counts the bytes read, the same measure totalSize sums, so done reaches total for
    // the new files.
    for (qint64 n; (n = f.read(buffer, sizeof buffer)) > 0;) {
        if (la.archive_write_data(a, buffer, static_cast<size_t>(n)) < 0) {
            fail(r, la.archive_errno(a), archiveError(a));
            return false;
        }
        if (!progress->add(n)) {
            failCancelled(r);
            return false;
        }
    }
    return true;
}

// Adds one file, folder or link under its stored name.
void addEntry(struct archive* a, const QString& path, const QString& name, ArchiveResult* r,
              ArchiveProgress* progress) {
    const ArchiveApi& la = libarchive();
    struct stat st;
    // lstat is used, so a link is stored as a link with its own mode and times.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) {
        fail(r, errno, path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    struct archive_entry* e = la.archive_entry_new();
    la.archive_entry_copy_stat(e, &st);
    // A trailing "/" marks a folder entry; keepOldEntries strips it again when it compares names.
    la.archive_entry_update_pathname_utf8(e, (S_ISDIR(st.st_mode) ? name + u'/' : name).toUtf8());
    if (S_ISLNK(st.st_mode)) {
        // The link as written, not where it leads on this machine.
        QByteArray target(4096, '\0');
        const ssize_t n =
            readlink(QFile::encodeName(path).constData(), target.data(), target.size());
        // readlink does not add a terminator; truncating to the returned length leaves constData
        // terminated, and a failure stores an empty target.
        target.truncate(n < 0 ? 0 : n);
        la.archive_entry_set_symlink(e, target.constData());
    }
    // Data is written only for regular files, and only after their header succeeded.
    if (la.archive_write_header(a, e) != ARCHIVE_OK)
        fail(r, la.archive_errno(a), path + QStringLiteral(": ") + archiveError(a));
    else if (S_ISREG(st.st_mode))
        copyFileInto(a, path, r, progress);
    la.archive_entry_free(e);
}

// Copies the entries of the old archive that the new one does not replace.
void keepOldEntries(struct archive* out, const QString& archive, const QSet<QString>& replaced,
                    ArchiveResult* r, ArchiveProgress* progress) {
    const ArchiveApi& la = libarchive();
    struct archive* in = la.archive_read_new();
    // Only ZIP is read, as only writeZip calls this.
    la.archive_read_support_format_zip(in);
    if (la.archive_read_open_filename(in, QFile::encodeName(archive).constData(), 65536) !=
        ARCHIVE_OK) {
        fail(r, la.archive_errno(in), archive + QStringLiteral(": ") + archiveError(in));
        la.archive_read_free(in);
        return;
    }
    struct archive_entry* e;
    char buffer[65536];
    // The loop stops at the first failure, including a cancel raised in the inner loop, whose
    // break leaves only that inner loop.
    while (r->ok && la.archive_read_next_header(in, &e) == ARCHIVE_OK) {
        QString name = storedName(e);
        // An old folder entry "docs/" is dropped when the request names "docs".
        if (name.endsWith(u'/')) name.chop(1);
        if (replaced.contains(name)) continue;
        // The old entry's header is reused as it was, keeping its stored name, times and modes.
        if (la.archive_write_header(out, e) != ARCHIVE_OK) {
            fail(r, la.archive_errno(out), archiveError(out));
            break;
        }
        for (la_ssize_t n; (n = la.archive_read_data(in, buffer, sizeof buffer)) > 0;) {
            la.archive_write_data(out, buffer, static_cast<size_t>(n));
            if (!progress->add(n)) {
                failCancelled(r);
                break;
            }
        }
    }
    la.archive_read_free(in);
}

}  // namespace

std::vector<ArchiveSource> requestedSources(const ArchiveRequest& request) {
    std::vector<ArchiveSource> sources;
    QSet<QString> seen;
    for (const ArchivePart& part : request.parts) {
        const QString base =
            part.baseFolder.isEmpty() ? QString() : withTrailingSeparator(part.baseFolder);
        QStringList names;
        listArchiveNames(base, part.filePart, &names);
        for (const QString& n : names)
            if (!seen.contains(n)) {
                seen.insert(n);
                sources.push_back({base + n, n});
            }
    }
    return sources;
}

ArchiveResult writeZip(const ArchiveRequest& request) {
    ArchiveResult r;
    const ArchiveApi& la = libarchive();
    if (!la.missing.isEmpty()) {
        failNoLibrary(&r);
        return r;
    }
    const std::vector<ArchiveSource> sources = requestedSources(request);
    QSet<QString> names;
    // The new names are gathered before writing so keepOldEntries can skip the entries they
    // replace.
    for (const ArchiveSource& s : sources) names.insert(s.name);
    const QFileInfo target(request.archive);
    const QString temp = temporaryArchiveName(request.archive);
    struct archive* a = la.archive_write_new();
    la.archive_write_set_format_zip(a);
    // Names are stored as UTF-8, which storedName reads back unchanged.
    la.archive_write_set_options(a, "zip:hdrcharset=UTF-8");
    // Writing goes to a temporary file beside the archive, so a failed job leaves the old archive
    // as it was.
    if (la.archive_write_open_filename(a, QFile::encodeName(temp).constData()) != ARCHIVE_OK) {
        fail(&r, la.archive_errno(a), temp + QStringLiteral(": ") + archiveError(a));
        la.archive_write_free(a);
        return r;
    }
    ArchiveProgress progress{request.progress, 0, totalSize(sources)};
    for (const ArchiveSource& s : sources)
        if (r.ok) addEntry(a, s.path, s.name, &r, &progress);
    // New entries come first and old ones after; the old archive is still read from its own name
    // here, before any rename.
    if (r.ok && target.exists()) keepOldEntries(a, request.archive, names, &r, &progress);
    // The archive is closed even after a failure; a close error is recorded only if nothing failed
    // earlier.
    if (la.archive_write_close(a) != ARCHIVE_OK) fail(&r, la.archive_errno(a), archiveError(a));
    la.archive_write_free(a);
    finishArchive(temp, request.archive, &r);
    return r;
}

qint64 totalSize(const std::vector<ArchiveSource>& sources) {
    qint64 total = 0;
    for (const ArchiveSource& s : sources) {
        struct stat st;
        // Folders, links and paths that cannot be examined count zero.
        if (lstat(QFile::encodeName(s.path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            total += st.st_size;
    }
    return total;
}

void failCancelled(ArchiveResult* r) {
    fail(r, ECANCELED, QString::fromLocal8Bit(strerror(ECANCELED)));
}

QString temporaryArchiveName(const QString& archive) {
    const QFileInfo target(archive);
    // The hidden name sits in the archive's own folder so the final rename stays on one file
    // system; a random base-36 suffix, such as ".a.zip.velmora-1k3x9z", keeps parallel jobs apart.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
           QStringLiteral(".velmora-") +
           QString::number(QRandomGenerator::global()->generate(), 36);
}

void finishArchive(const QString& temp, const QString& archive, ArchiveResult* r) {
    // The rename happens only after success; if the rename itself fails, that failure is recorded
    // and the next line removes the temporary file.
    if (r->ok &&
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archive).constData()) != 0)
        fail(r, errno, archive + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
    if (!r->ok) QFile::remove(temp);
}

ArchiveContents::ArchiveContents(const ArchiveRequest& request, ArchiveResult* r) {
    const std::vector<ArchiveSource> requested = requestedSources(request);
    // Only an existing regular file is merged; otherwise the sources are just the requested ones.
    if (QFileInfo(request.archive).isFile()) {
        // The old entries are taken out whole; one that cannot be is a failure,
        // since the new archive would silently lack it.
        old_ = std::make_unique<QTemporaryDir>();
        // The folder starts empty, so replacing is always allowed, and modes are kept so the
        // entries go back in as they were.
        const ArchiveResult out = extractArchive(request.archive, old_->path(), true,
                                                 [](const QString&) { return true; });
        if (!out.ok) {
            fail(r, out.code, out.problem);
            return;
        }
        // Reporting the first refused name keeps the update from quietly losing that entry.
        if (!out.skipped.isEmpty()) {
            fail(r, EINVAL, request.archive + QStringLiteral(": ") + out.skipped.first());
            return;
        }
        QSet<QString> replaced;
        for (const ArchiveSource& s : requested) replaced.insert(s.name);
        QStringList kept;
        listArchiveNames(old_->path() + u'/', QStringLiteral("*"), &kept);
        // Old entries not named in the request come first, followed by the requested ones in
        // request order.
        for (const QString& k : kept)
            if (!replaced.contains(k)) sources_.push_back({old_->path() + u'/' + k, k});
    }
    sources_.insert(sources_.end(), requested.begin(), requested.end());
}

namespace {

// True when a stored name stays inside the destination.
bool isSafeName(const QString& name) {
    if (name.startsWith(u'/') || name.startsWith(u'\\')) return false;
    // Backslashes count as separators, so "a\..\x" is refused just as "a/../x" is.
    for (const QString& part : QString(name).replace(u'\\', u'/').split(u'/'))
        if (part == QStringLiteral("..")) return false;
    return true;
}

// An entry's name: UTF-8 when its bytes are (the archive's UTF-8 flag, or an
// archiver that wrote the system's UTF-8 names), else code page 932, the
// names of archives made on Windows.
QString storedName(struct archive_entry* e) {
    const ArchiveApi& la = libarchive();
    const char* raw = la.archive_entry_pathname(e);
    const QByteArray bytes = raw ? QByteArray(raw) : QByteArray();
    // ASCII is valid UTF-8, so only names with bytes that are not valid UTF-8 are decoded as
    // CP932; a null pathname gives an empty name.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes)
                              : decodeText(bytes, QStringLiteral("CP932"));
}

// True when a link stored under `name` and pointing at `target` resolves
// inside the destination.
bool linkStaysInside(const QString& name, const QString& target) {
    if (target.startsWith(u'/')) return false;
    // The target is resolved from the link's own folder: "a/b/l" pointing at "../../x" gives "x"
    // and is accepted, while "../../../x" gives "../x" and is refused.
    const QString resolved = QDir::cleanPath(QFileInfo(name).path() + u'/' + target);
    return resolved != QStringLiteral("..") && !resolved.startsWith(QStringLiteral("../"));
}

}  // namespace

ArchiveResult extractArchive(const QString& archive, const QString& destination,
                             bool keepPermissions,
                             const std::function<bool(const QString&)>& mayReplace,
                             const std::function<bool(qint64, qint64)>& progress) {
    ArchiveResult r;
    const ArchiveApi& la = libarchive();
    if (!la.missing.isEmpty()) {
        failNoLibrary(&r);
        return r;
    }
    // The progress total is the archive's size on disk, compared with archive_filter_bytes at -1,
    // the raw bytes read from the file.
    const qint64 archiveSize = QFileInfo(archive).size();
    QDir().mkpath(destination);
    // An absolute destination ending in a separator makes dest plus name a path beneath it.
    const QString dest = withTrailingSeparator(QFileInfo(destination).absoluteFilePath());
    struct archive* in = la.archive_read_new();
    la.archive_read_support_format_all(in);
    la.archive_read_support_filter_all(in);
    struct archive* out = la.archive_write_disk_new();
    // Stored names are checked here and put below the destination, so the
    // written paths are absolute by design; ".." and links in the way are
    // still refused by the library as well.
    int flags =
        ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS;
    if (keepPermissions) flags |= ARCHIVE_EXTRACT_PERM;
    la.archive_write_disk_set_options(out, flags);
    if (la.archive_read_open_filename(in, QFile::encodeName(archive).constData(), 65536) !=
        ARCHIVE_OK) {
        fail(&r, la.archive_errno(in), archive + QStringLiteral(": ") + archiveError(in));
    } else {
        struct archive_entry* e;
        char buffer[65536];
        int status;
        // Entries read with a warning are still extracted; any other status ends the loop.
        while ((status = la.archive_read_next_header(in, &e)) == ARCHIVE_OK ||
               status == ARCHIVE_WARN) {
            const QString name = storedName(e);
            const char* link = la.archive_entry_symlink_utf8(e);
            const QString target = link ? QString::fromUtf8(link) : QString();
            if (!isSafeName(name) || (!target.isEmpty() && !linkStaysInside(name, target))) {
                // A refused entry is listed and not written; the next header call moves past its
                // data.
                r.skipped << name;
                continue;
            }
            const QString path = dest + name;
            // Only an existing regular file is offered to mayReplace, and an entry declined there
            // is not listed in skipped.
            if (QFileInfo(path).isFile() && !mayReplace(path)) continue;
            la.archive_entry_copy_pathname(e, QFile::encodeName(path).constData());
            if (la.archive_write_header(out, e) != ARCHIVE_OK) {
                fail(&r, la.archive_errno(out), name + QStringLiteral(": ") + archiveError(out));
                // A header failure is recorded, but extraction goes on with the later entries.
                continue;
            }
            for (la_ssize_t n; (n = la.archive_read_data(in, buffer, sizeof buffer)) != 0;) {
                if (n < 0) {
                    fail(&r, la.archive_errno(in), name + QStringLiteral(": ") + archiveError(in));
                    break;
                }
                if (la.archive_write_data(out, buffer, static_cast<size_t>(n)) < 0) {
                    fail(&r, la.archive_errno(out),
                         name + QStringLiteral(": ") + archiveError(out));
                    break;
                }
                if (progress && !progress(la.archive_filter_bytes(in, -1), archiveSize)) {
                    failCancelled(&r);
                    break;
                }
            }
            la.archive_write_finish_entry(out);
            // Progress is reported again after each entry, so entries without data still move it
            // and can cancel.
            if (progress && !progress(la.archive_filter_bytes(in, -1), archiveSize)) {
                failCancelled(&r);
                break;
            }
        }
        if (status != ARCHIVE_EOF && status != ARCHIVE_OK)
            fail(&r, la.archive_errno(in), archive + QStringLiteral(": ") + archiveError(in));
    }
    // Both handles are closed and freed on every path, including a failed open.
    la.archive_write_close(out);
    la.archive_write_free(out);
    la.archive_read_free(in);
    return r;
}

}  // namespace vel
