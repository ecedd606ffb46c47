// LZH archives written here (no Debian library writes them): level-2 headers,
// -lh5- for data that shrinks and -lh0- for data that does not, CRC-16 of
// every file, names in code page 932 unless it cannot hold them (then UTF-8,
// said by a code-page header). Reading them is libarchive's.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <array>

#include "core/textops.h"
#include "platform/archiver.h"
#include "platform/lzh_encoder.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

constexpr qint64 kLargestEntry = 0xFFFFFFFFLL;  // level-2 sizes have 32 bits

quint16 crc16(quint16 crc, const char* data, qint64 size) {
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[i] = static_cast<quint16>(c);
        }
        return t;
    }();
    for (qint64 i = 0; i < size; ++i)
        crc = static_cast<quint16>((crc >> 8) ^ table[(crc ^ static_cast<uchar>(data[i])) & 0xFF]);
    return crc;
}

void put16(QByteArray* b, unsigned v) {
    b->append(static_cast<char>(v & 0xFF));
    b->append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray* b, quint32 v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// An extended header: its type, its data, and room for the next one's size.
QByteArray extension(char type, const QByteArray& data) {
    QByteArray e;
    e.append(type);
    e.append(data);
    return e;
}

struct LzhEntry {
    QByteArray method = "-lh0-";
    quint32 packed = 0, original = 0, mtime = 0;
    quint16 crc = 0;
    int mode = -1;  // stored only when asked to keep permissions
    bool folder = false;
    QString name;  // "/" between folder names
};

// The stored form of a name: code page 932 when it holds every character,
// else UTF-8; `utf8` tells which.
QByteArray nameBytes(const QString& name, bool* utf8) {
    bool ok = false;
    const QByteArray cp932 = encodeText(name, QStringLiteral("CP932"), &ok);
    *utf8 = !ok;
    return ok ? cp932 : name.toUtf8();
}

// A level-2 header for the entry, its header CRC filled in. The code page
// of the names is said in its own extension, as readers convert names by it.
QByteArray lzhHeader(const LzhEntry& entry) {
    bool utf8 = false;
    QByteArray path = nameBytes(entry.name, &utf8);
    QByteArray folderBytes, fileBytes;
    if (entry.folder) {
        folderBytes = path + '/';
    } else {
        const qsizetype slash = path.lastIndexOf('/');
        folderBytes = path.left(slash + 1);
        fileBytes = path.mid(slash + 1);
    }
    folderBytes.replace('/', '\xFF');
    QList<QByteArray> ext;
    ext << extension('\x00', QByteArray(2, '\0'));
    if (!entry.folder) ext << extension('\x01', fileBytes);
    if (!folderBytes.isEmpty()) ext << extension('\x02', folderBytes);
    QByteArray page;
    put32(&page, utf8 ? 65001 : 932);
    ext << extension('\x46', page);
    if (entry.mode >= 0) {
        QByteArray mode;
        put16(&mode, static_cast<unsigned>(entry.mode));
        ext << extension('\x50', mode);
    }
    auto total = [&ext] {
        int n = 26;
        for (const QByteArray& e : ext) n += e.size() + 2;
        return n;
    };
    // A size ending in a zero byte would read as the end of the archive;
    // the modification time said once more avoids it.
    if ((total() & 0xFF) == 0) {
        QByteArray time;
        put32(&time, entry.mtime);
        ext << extension('\x54', time);
    }
    QByteArray h;
    put16(&h, static_cast<unsigned>(total()));
    h.append(entry.method);
    put32(&h, entry.packed);
    put32(&h, entry.original);
    put32(&h, entry.mtime);
    h.append('\x20');  // MS-DOS's archive bit; readers expect it on every entry
    h.append('\x02');
    put16(&h, entry.crc);
    h.append('U');
    for (const QByteArray& e : ext) {
        put16(&h, static_cast<unsigned>(e.size() + 2));
        h.append(e);
    }
    put16(&h, 0);
    const quint16 crc = crc16(0, h.constData(), h.size());
    h[27] = static_cast<char>(crc & 0xFF);  // the data of the first extension
    h[28] = static_cast<char>(crc >> 8);
    return h;
}

class LzhWriter {
  public:
    LzhWriter(const QString& path, ArchiveResult* result, ArchiveProgress* progress)
        : out_(path), r_(result), progress_(progress) {}
    bool open();
    void add(const QString& diskPath, const QString& name, bool keepMode);
    bool close();

  private:
    void fail(int code, const QString& what);
    bool packFile(QFile& in, LzhEntry* entry, qint64 size);
    bool storeFile(QFile& in, LzhEntry* entry);

    QFile out_;
    ArchiveResult* r_;
    ArchiveProgress* progress_;
};

void LzhWriter::fail(int code, const QString& what) {
    if (!r_->ok) return;
    r_->ok = false;
    r_->code = code;
    r_->problem = what;
}

bool LzhWriter::open() {
    if (out_.open(QIODevice::ReadWrite | QIODevice::Truncate)) return true;
    fail(errno, out_.fileName() + QStringLiteral(": ") + out_.errorString());
    return false;
}

// Codes the file with -lh5-; false (the output position undefined) when the
// result would not be smaller than the file or the writing failed.
bool LzhWriter::packFile(QFile& in, LzhEntry* entry, qint64 size) {
    bool writeFailed = false;
    Lh5Encoder encoder([&](const char* data, size_t n) {
        writeFailed = out_.write(data, static_cast<qint64>(n)) != static_cast<qint64>(n);
        return !writeFailed;
    });
    quint16 crc = 0;
    qint64 original = 0;
    char buffer[65536];
    for (qint64 n; (n = in.read(buffer, sizeof buffer)) > 0;) {
        crc = crc16(crc, buffer, n);
        original += n;
        if (!encoder.write(buffer, static_cast<size_t>(n))) break;
        if (!progress_->add(n)) {
            failCancelled(r_);
            return false;
        }
        if (static_cast<qint64>(encoder.outputSize()) >= size) {
            progress_->done -= original;  // read again when stored
            return false;
        }
    }
    if (writeFailed || !encoder.finish()) {
        fail(out_.error(), out_.fileName() + QStringLiteral(": ") + out_.errorString());
        return false;
    }
    if (static_cast<qint64>(encoder.outputSize()) >= original || original != size) return false;
    entry->method = "-lh5-";
    entry->packed = static_cast<quint32>(encoder.outputSize());
    entry->original = static_cast<quint32>(original);
    entry->crc = crc;
    return true;
}

// Copies the file as it is (-lh0-).
bool LzhWriter::storeFile(QFile& in, LzhEntry* entry) {
    in.seek(0);
    quint16 crc = 0;
    qint64 original = 0;
    char buffer[65536];
    for (qint64 n; (n = in.read(buffer, sizeof buffer)) > 0;) {
        crc = crc16(crc, buffer, n);
        original += n;
        if (out_.write(buffer, n) != n || original > kLargestEntry) {
            fail(EFBIG, out_.fileName() + QStringLiteral(": ") + out_.errorString());
            return false;
        }
        if (!progress_->add(n)) {
            failCancelled(r_);
            return false;
        }
    }
    entry->method = "-lh0-";
    entry->packed = entry->original = static_cast<quint32>(original);
    entry->crc = crc;
    return true;
}

// Adds one file or folder under its stored name; links are left out, as the
// archivers this format comes from do not store them.
void LzhWriter::add(const QString& diskPath, const QString& name, bool keepMode) {
    struct stat st;
    if (lstat(QFile::encodeName(diskPath).constData(), &st) != 0) {
        fail(errno, diskPath + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    LzhEntry entry;
    entry.name = name;
    entry.folder = S_ISDIR(st.st_mode);
    entry.mtime = static_cast<quint32>(st.st_mtime);
    if (keepMode) entry.mode = static_cast<int>(st.st_mode & 0xFFFF);
    if (entry.folder) {
        entry.method = "-lhd-";
        if (out_.write(lzhHeader(entry)) < 0) fail(out_.error(), out_.errorString());
        return;
    }
    if (st.st_size > kLargestEntry) {
        fail(EFBIG, diskPath + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(EFBIG)));
        return;
    }
    QFile in(diskPath);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(EACCES, diskPath + QStringLiteral(": ") + in.errorString());
        return;
    }
    const qint64 headerAt = out_.pos();
    const QByteArray placeholder = lzhHeader(entry);
    out_.write(placeholder);
    const qint64 dataAt = out_.pos();
    if (!packFile(in, &entry, st.st_size)) {
        if (!r_->ok) return;
        out_.seek(dataAt);
        if (!storeFile(in, &entry)) return;
    }
    const qint64 end = out_.pos();
    // Only fixed-size fields changed, so the header keeps its length.
    out_.seek(headerAt);
    out_.write(lzhHeader(entry));
    out_.seek(end);
}

bool LzhWriter::close() {
    if (r_->ok) {
        out_.write("\0", 1);
        out_.resize(out_.pos());
        if (!out_.flush())
            fail(out_.error(), out_.fileName() + QStringLiteral(": ") + out_.errorString());
    }
    out_.close();
    return r_->ok;
}

}  // namespace

ArchiveResult writeLzh(const ArchiveRequest& request) {
    ArchiveResult r;
    const QString temp = temporaryArchiveName(request.archive);
    {
        const ArchiveContents contents(request, &r);
        ArchiveProgress progress{request.progress, 0, totalSize(contents.sources())};
        LzhWriter writer(temp, &r, &progress);
        if (r.ok && writer.open()) {
            for (const ArchiveSource& s : contents.sources())
                if (r.ok) writer.add(s.path, s.name, request.keepPermissions);
            writer.close();
        }
    }
    finishArchive(temp, request.archive, &r);
    return r;
}

}  // namespace vel
