// Icon resources of Windows programs and libraries, read from the file's
// resource directory: the group icon's member that best fits the size asked
// for is rebuilt as a one-image icon file and decoded by the image reader.
#include "graphics/module_icons.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <optional>
#include <vector>

namespace vel::graphics {

namespace {

constexpr quint32 kTypeIcon = 3, kTypeGroupIcon = 14;

// Bounds-checked little-endian reads from the file's bytes.
struct Bytes {
    const QByteArray& data;
    std::optional<quint32> u32(qint64 at) const {
        if (at < 0 || at + 4 > data.size()) return std::nullopt;
        return qFromLittleEndian<quint32>(data.constData() + at);
    }
    std::optional<quint16> u16(qint64 at) const {
        if (at < 0 || at + 2 > data.size()) return std::nullopt;
        return qFromLittleEndian<quint16>(data.constData() + at);
    }
    std::optional<quint8> u8(qint64 at) const {
        if (at < 0 || at + 1 > data.size()) return std::nullopt;
        return static_cast<quint8>(data[at]);
    }
};

struct Section {
    quint32 address, size, fileOffset;
};

// The resource directory of a PE file, with the section table to turn
// relative addresses into file offsets.
struct Resources {
    std::vector<Section> sections;
    qint64 root = -1;  // file offset of the resource directory

    std::optional<qint64> offsetOf(quint32 rva) const {
        for (const Section& s : sections)
            if (rva >= s.address && rva < s.address + s.size)
                return qint64(rva - s.address) + s.fileOffset;
        return std::nullopt;
    }
};

std::optional<Resources> readResources(const Bytes& b) {
    if (b.data.size() < 64 || b.u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
    const qint64 pe = b.u32(0x3C).value_or(0);
    if (b.u32(pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
    const auto sectionCount = b.u16(pe + 6);
    const auto optionalSize = b.u16(pe + 20);
    const qint64 optional = pe + 24;
    const auto magic = b.u16(optional);
    if (!sectionCount || !optionalSize || !magic) return std::nullopt;
    // The data directories follow the 32-bit or the 64-bit optional header.
    const qint64 directories = optional + (*magic == 0x20B ? 112 : 96);
    const qint64 countAt = optional + (*magic == 0x20B ? 108 : 92);
    if (b.u32(countAt).value_or(0) < 3) return std::nullopt;
    const auto resourceRva = b.u32(directories + 2 * 8);
    if (!resourceRva || *resourceRva == 0) return std::nullopt;
    Resources r;
    const qint64 table = optional + *optionalSize;
    for (int i = 0; i < *sectionCount; ++i) {
        const qint64 s = table + 40 * i;
        const auto virtualSize = b.u32(s + 8), address = b.u32(s + 12), rawSize = b.u32(s + 16),
                   rawOffset = b.u32(s + 20);
        if (!virtualSize || !address || !rawSize || !rawOffset) return std::nullopt;
        r.sections.push_back({*address, std::max(*virtualSize, *rawSize), *rawOffset});
    }
    const auto root = r.offsetOf(*resourceRva);
    if (!root) return std::nullopt;
    r.root = *root;
    return r;
}

struct Entry {
    quint32 id;     // the id, or the high-bit-set name offset of a named entry
    quint32 value;  // offset of the subdirectory (high bit set) or data entry
};

std::vector<Entry> entriesOf(const Bytes& b, qint64 directory) {
    std::vector<Entry> entries;
    const auto named = b.u16(directory + 12), ids = b.u16(directory + 14);
    if (!named || !ids) return entries;
    for (int i = 0; i < *named + *ids; ++i) {
        const auto id = b.u32(directory + 16 + 8 * i), value = b.u32(directory + 20 + 8 * i);
        if (!id || !value) break;
        entries.push_back({*id, *value});
    }
    return entries;
}

// The data of a resource entry: the first language of a name's directory.
std::optional<QByteArray> dataOf(const Bytes& b, const Resources& r, Entry entry) {
    qint64 at = r.root + (entry.value & 0x7FFFFFFF);
    for (int depth = 0; depth < 4 && (entry.value & 0x80000000u); ++depth) {
        const std::vector<Entry> languages = entriesOf(b, at);
        if (languages.empty()) return std::nullopt;
        entry = languages.front();
        at = r.root + (entry.value & 0x7FFFFFFF);
    }
    const auto rva = b.u32(at), size = b.u32(at + 4);
    if (!rva || !size) return std::nullopt;
    const auto offset = r.offsetOf(*rva);
    if (!offset || *offset + *size > b.data.size()) return std::nullopt;
    return b.data.mid(*offset, *size);
}

std::optional<Entry> typeDirectory(const Bytes& b, const Resources& r, quint32 type) {
    for (const Entry& e : entriesOf(b, r.root))
        if (e.id == type && (e.value & 0x80000000u)) return e;
    return std::nullopt;
}

// Scales an icon to exactly side × side pixels.
QImage fitted(const QImage& img, int side) {
    if (img.isNull() || (img.width() == side && img.height() == side)) return img;
    return img.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How well an icon of width w fits the side: exact first, then larger ones
// (scaled down), then smaller ones; more colours win a tie.
int fitScore(int w, int bits, int side) {
    const int distance = w >= side ? (w - side) : (side - w) * 4;
    return distance * 64 - bits;
}

}  // namespace

QImage moduleIcon(const QByteArray& file, int index, int side) {
    const Bytes b{file};
    const auto r = readResources(b);
    if (!r) return QImage();
    const auto groups = typeDirectory(b, *r, kTypeGroupIcon);
    const auto icons = typeDirectory(b, *r, kTypeIcon);
    if (!groups || !icons) return QImage();
    const std::vector<Entry> groupEntries = entriesOf(b, r->root + (groups->value & 0x7FFFFFFF));
    std::optional<Entry> group;
    if (index >= 0 && index < static_cast<int>(groupEntries.size())) group = groupEntries[index];
    for (const Entry& e : groupEntries)
        if (index < 0 && e.id == static_cast<quint32>(-index)) group = e;
    if (!group) return QImage();
    const auto dir = dataOf(b, *r, *group);
    if (!dir) return QImage();
    const Bytes g{*dir};
    const int count = g.u16(4).value_or(0);
    int best = -1, bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 at = 6 + 14 * i;
        const auto width = g.u8(at);
        const auto bits = g.u16(at + 6);
        if (!width || !bits) break;
        const int score = fitScore(*width == 0 ? 256 : *width, *bits, side);
        if (best < 0 || score < bestScore) best = i, bestScore = score;
    }
    if (best < 0) return QImage();
    const qint64 at = 6 + 14 * best;
    const auto id = g.u16(at + 12);
    std::optional<QByteArray> image;
    for (const Entry& e : entriesOf(b, r->root + (icons->value & 0x7FFFFFFF)))
        if (id && e.id == *id) image = dataOf(b, *r, e);
    if (!image) return QImage();
    if (image->startsWith("\x89PNG")) return fitted(QImage::fromData(*image, "PNG"), side);
    // A one-image icon file around the member's bitmap.
    QByteArray ico(6 + 16, '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2);
    qToLittleEndian<quint16>(1, ico.data() + 4);
    ico.replace(6, 8, dir->mid(at, 8));  // width, height, colours, reserved, planes, bits
    qToLittleEndian<quint32>(static_cast<quint32>(image->size()), ico.data() + 14);
    qToLittleEndian<quint32>(22, ico.data() + 18);
    ico += *image;
    return fitted(QImage::fromData(ico, "ICO"), side);
}

QImage iconFileImage(const QString& path, int side) {
    QImageReader reader(path, "ICO");
    QImage best;
    int bestScore = 0;
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage img = reader.read();
        if (img.isNull()) continue;
        const int score = fitScore(img.width(), img.depth(), side);
        if (best.isNull() || score < bestScore) best = img, bestScore = score;
    }
    return fitted(best, side);
}

}  // namespace vel::graphics
