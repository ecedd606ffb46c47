/*
 * Carries out copy, move, delete and trash on encoded file names with POSIX calls, returning an
 * empty string on success or the strerror text on failure. expandSources turns a NUL-separated
 * source list into paths using the folder-listing helpers. copyEntry and removeEntry recurse
 * through readFolder and inspect each entry with lstat, so links are copied or removed as links
 * and never followed. moveEntry falls back on both when rename cannot cross file systems.
 */
#include "platform/file_ops.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/dir_listing.h"

namespace vel {

namespace {

QString reason(int err) {
    return QString::fromLocal8Bit(strerror(err));
}

QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}

// Only "*" and "?" make a name a pattern; a name with only "#" or brackets is taken literally.
bool hasWildcards(const QString& name) {
    return name.contains(u'*') || name.contains(u'?');
}

// Gives the copy the original's permissions and times (links: times only).
void keepFacts(const QByteArray& to, const struct stat& st, bool link) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // chmod follows links, so a link only gets its own times, set with AT_SYMLINK_NOFOLLOW;
    // failures here are ignored.
    if (!link) (void)chmod(to.constData(), st.st_mode & 07777);
    utimensat(AT_FDCWD, to.constData(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

QString copyFileBytes(const QByteArray& from, const QByteArray& to, const struct stat& st) {
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return reason(errno);
    // Created with mode 0600; keepFacts gives it the original's mode only after every byte has
    // been written.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return reason(err);
    }
    static char buffer[1 << 16];
    QString failure;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = reason(errno);
            break;
        }
        // write may take fewer bytes than asked, so the loop repeats until the whole chunk is out,
        // retrying after EINTR.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                failure = reason(errno);
                break;
            }
            done += w;
        }
        if (!failure.isEmpty()) break;
    }
    ::close(in);
    // A write error may show only when the file is closed, so a close failure counts too; any
    // failure deletes the partial copy.
    if (::close(out) != 0 && failure.isEmpty()) failure = reason(errno);
    if (failure.isEmpty())
        keepFacts(to, st, false);
    else
        ::unlink(to.constData());
    return failure;
}

}  // namespace

QStringList expandSources(const QString& sources) {
    QStringList out;
    for (const QString& raw : sources.split(QChar(0), Qt::SkipEmptyParts)) {
        const QString path = QDir::fromNativeSeparators(QString(raw).replace(u'\\', u'/'));
        QString folder, name;
        splitListArgument(path, &folder, &name);
        if (!hasWildcards(name)) {
            out << path;
            continue;
        }
        const FolderEntries entries = readFolder(folder);
        const std::vector<NamePattern> patterns = patternsOf(name);
        out << filterNames(entries.folders, patterns, folder)
            << filterNames(entries.files, patterns, folder);
    }
    // Overlapping patterns or repeated names give the same path more than once; only the first of
    // each stays.
    out.removeDuplicates();
    return out;
}

bool entryExists(const QString& path) {
    struct stat st;
    return lstat(nameOf(path).constData(), &st) == 0;
}

QString copyEntry(const QString& from, const QString& to) {
    const QByteArray src = nameOf(from), dst = nameOf(to);
    struct stat st;
    if (lstat(src.constData(), &st) != 0) return reason(errno);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = readlink(src.constData(), target.data(), target.size());
        if (n < 0) return reason(errno);
        target.truncate(n);
        ::unlink(dst.constData());
        if (symlink(target.constData(), dst.constData()) != 0) return reason(errno);
        keepFacts(dst, st, true);
        return QString();
    }
    if (!S_ISDIR(st.st_mode)) return copyFileBytes(src, dst, st);
    // Mode 0700 lets the children be written even when the original folder is read-only, and
    // EEXIST lets the copy merge into an existing folder. keepFacts runs after the children, so
    // writing them does not change the folder's final mode and times.
    if (mkdir(dst.constData(), 0700) != 0 && errno != EEXIST) return reason(errno);
    const FolderEntries entries = readFolder(from);
    for (const QStringList* list : {&entries.files, &entries.folders})
        for (const QString& n : *list) {
            const QString failure = copyEntry(from + u'/' + n, to + u'/' + n);
            if (!failure.isEmpty()) return failure;
        }
    keepFacts(dst, st, false);
    return QString();
}

QString removeEntry(const QString& path) {
    const QByteArray name = nameOf(path);
    struct stat st;
    if (lstat(name.constData(), &st) != 0) return reason(errno);
    if (S_ISDIR(st.st_mode)) {
        const FolderEntries entries = readFolder(path);
        for (const QStringList* list : {&entries.files, &entries.folders})
            for (const QString& n : *list) {
                const QString failure = removeEntry(path + u'/' + n);
                if (!failure.isEmpty()) return failure;
            }
        return rmdir(name.constData()) == 0 ? QString() : reason(errno);
    }
    return ::unlink(name.constData()) == 0 ? QString() : reason(errno);
}

QString moveEntry(const QString& from, const QString& to) {
    if (::rename(nameOf(from).constData(), nameOf(to).constData()) == 0) return QString();
    // Only a cross-device rename falls back to copying; the source is removed only after the whole
    // copy has succeeded.
    if (errno != EXDEV) return reason(errno);
    const QString failure = copyEntry(from, to);
    return failure.isEmpty() ? removeEntry(from) : failure;
}

QString trashEntry(const QString& path) {
    QFile f(path);
    if (f.moveToTrash()) return QString();
    return f.errorString().isEmpty() ? QStringLiteral("no trash can take it") : f.errorString();
}

}  // namespace vel
