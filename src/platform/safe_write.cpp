#include "platform/safe_write.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>

namespace vel {

namespace {

QString systemReason(int err) {
    return QString::fromLocal8Bit(strerror(err));
}

WriteResult failed(int err) {
    return {WriteOutcome::Failed, systemReason(err)};
}

// Writes every byte, retrying after interruptions; false with errno set.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The file a path designates once symbolic links are followed, so that saving
// through a link replaces the file it points to and keeps the link.
QByteArray resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty()) return QFile::encodeName(target);
        return QFile::encodeName(info.symLinkTarget());
    }
    return QFile::encodeName(path);
}

// Creates a fresh file beside `target` (same folder, so the rename stays on one
// file system) with the default permissions the umask allows.
int createBeside(const QByteArray& target, QByteArray* tempName) {
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempName = folder + '.' + base + ".velmora-" +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(tempName->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes a device, FIFO or other special file where it is. A FIFO without a
// reader fails at once instead of blocking the script.
WriteResult writeInPlace(const QByteArray& target, const QByteArray& bytes) {
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const bool ok = writeAll(fd, bytes);
    const int err = errno;
    if (::close(fd) != 0 && ok) return failed(errno);
    return ok ? WriteResult{} : failed(err);
}

// The new contents in a file beside the old one, given the old file's mode and
// owner, flushed to disk, then renamed over it.
WriteResult replaceFile(const QByteArray& target, const QByteArray& bytes, const struct stat* old) {
    QByteArray tempName;
    const int fd = createBeside(target, &tempName);
    if (fd < 0) return failed(errno);
    bool ok = true;
    if (old) {
        // Another owner can only be kept by root; a failure there is no loss.
        if (fchown(fd, old->st_uid, old->st_gid) != 0) (void)!fchown(fd, -1, old->st_gid);
        ok = fchmod(fd, old->st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, bytes) && fdatasync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tempName.constData(), target.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return failed(err);
    }
    return {};
}

}  // namespace

QString unwritableReason(const QString& path) {
    if (path.isEmpty() || path.endsWith(u'/')) return systemReason(EISDIR);
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) return systemReason(ENOENT);
    if (!folder.isDir()) return systemReason(ENOTDIR);
    if (info.isDir()) return systemReason(EISDIR);
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & 0222) == 0)
        return systemReason(EROFS) + QStringLiteral(" (read-only file)");
    return QString();
}

WriteResult writeFileSafely(const QString& path, const QByteArray& bytes) {
    const QString bad = unwritableReason(path);
    if (!bad.isEmpty()) return {WriteOutcome::BadPlace, bad};
    const QByteArray target = resolvedTarget(path);
    struct stat st;
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT) return failed(errno);
        return replaceFile(target, bytes, nullptr);
    }
    if (!S_ISREG(st.st_mode)) return writeInPlace(target, bytes);
    if (st.st_nlink > 1)
        return {WriteOutcome::Failed,
                QStringLiteral("the file has %1 hard links; it is left as it was")
                    .arg(static_cast<qulonglong>(st.st_nlink))};
    return replaceFile(target, bytes, &st);
}

WriteResult appendToFile(const QString& path, const QByteArray& bytes) {
    const QString bad = unwritableReason(path);
    if (!bad.isEmpty()) return {WriteOutcome::BadPlace, bad};
    const QByteArray name = QFile::encodeName(path);
    // A FIFO without a reader fails at once instead of blocking the script.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return failed(errno);
    if (const int flags = fcntl(fd, F_GETFL); flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool ok = writeAll(fd, bytes);
    int err = errno;
    // A partial append is taken back so the file stays as it was.
    if (!ok && regular) (void)!ftruncate(fd, st.st_size);
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
        if (regular) (void)!::truncate(name.constData(), st.st_size);
    }
    return ok ? WriteResult{} : failed(err);
}

}  // namespace vel
