// Reading the few things we need from MIDI files, and writing captures.
#include "media/midi_file.h"

#include <QFile>
#include <algorithm>

#include "platform/textcodec.h"

namespace vel::media {

namespace {

// Big-endian 32-bit read; returns 0 when fewer than four bytes remain at `at`.
quint32 be32(const QByteArray& d, qsizetype at) {
    if (at + 4 > d.size()) return 0;
    return (quint32(quint8(d[at])) << 24) | (quint32(quint8(d[at + 1])) << 16) |
           (quint32(quint8(d[at + 2])) << 8) | quint32(quint8(d[at + 3]));
}

// A variable-length quantity at `at`; `at` moves past it. -1 past the end.
qint64 readVlq(const QByteArray& d, qsizetype& at, qsizetype end) {
    qint64 v = 0;
    // At most four bytes are read. Each gives seven bits, and a set high bit means more follow:
    // 0x81 0x48 gives 1·128 + 72 = 200.
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return -1;
        const quint8 b = quint8(d[at++]);
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) return v;
    }
    return v;
}

// The low seven bits are built first, then higher groups are prepended with the continuation bit
// set, so 200 becomes 0x81 0x48.
void appendVlq(QByteArray& out, quint32 v) {
    QByteArray bytes(1, char(v & 0x7f));
    while ((v >>= 7) != 0) bytes.prepend(char((v & 0x7f) | 0x80));
    out += bytes;
}

void appendBe32(QByteArray& out, quint32 v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xff);
}

// Data bytes that follow a status byte of a channel message.
int dataLength(quint8 status) {
    // Program change and channel pressure carry one data byte; every other channel message carries
    // two.
    const quint8 kind = status & 0xf0;
    return (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
}

}  // namespace

QString readMidiTitle(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray d = f.readAll();
    if (d.size() <= 20 || !d.startsWith("MThd")) return QString();
    // The first track follows the 8-byte header chunk prefix plus the header length stored at
    // offset 4.
    const qsizetype track = 8 + be32(d, 4);
    if (d.mid(track, 4) != "MTrk") return QString();
    // The length is read as signed, so a value with the top bit set becomes negative and is
    // refused.
    const qint64 length = qint32(be32(d, track + 4));
    if (length < 0 || length > d.size() - 20) return QString();
    const qsizetype start = track + 8, end = std::min<qsizetype>(start + length, d.size());
    // Scans byte by byte for a meta event of type 3 or 1 without parsing the events in between,
    // within a bounded window from the track start.
    for (qsizetype j = start; j + 2 < end && j - start <= 4998; ++j) {
        if (quint8(d[j]) != 0xff || (d[j + 1] != 0x03 && d[j + 1] != 0x01)) continue;
        qsizetype at = j + 2;
        qint64 n = quint8(d[at++]);
        // The text length is a variable-length quantity; only one or two bytes of it are handled
        // here, so at most 16383.
        if (n & 0x80) {
            if (at >= end) return QString();
            n = ((n & 0x7f) << 7) | quint8(d[at++]);
        }
        if (at + n > end) return QString();
        return fromSystemCodePage(d.mid(at, n));
    }
    return QString();
}

bool TempoMap::load(const QString& path) {
    // Cleared first, so a failed load leaves an empty map, for which both conversions return 0.
    changes_.clear();
    totalTicks_ = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray d = f.readAll();
    if (!d.startsWith("MThd") || d.size() < 14) return false;
    const int tracks = (quint8(d[10]) << 8) | quint8(d[11]);
    division_ = (quint8(d[12]) << 8) | quint8(d[13]);
    if (division_ <= 0 || division_ >= 0x8000) division_ = 480;  // time-code division: rare
    std::vector<std::pair<qint64, double>> tempos;
    qsizetype at = 8 + be32(d, 4);
    // Walks the declared tracks in turn. It stops at the end of the data or at a chunk that is not
    // MTrk, and `end` is clamped to the data.
    for (int t = 0; t < tracks && at + 8 <= d.size(); ++t) {
        const qsizetype end = std::min<qsizetype>(at + 8 + be32(d, at + 4), d.size());
        if (d.mid(at, 4) != "MTrk") break;
        qsizetype p = at + 8;
        qint64 tick = 0;
        quint8 running = 0;
        while (p < end) {
            const qint64 delta = readVlq(d, p, end);
            if (delta < 0 || p >= end) break;
            tick += delta;
            quint8 status = quint8(d[p]);
            if (status == 0xff) {
                if (p + 2 > end) break;
                const quint8 type = quint8(d[p + 1]);
                p += 2;
                const qint64 n = readVlq(d, p, end);
                if (n < 0) break;
                // A tempo meta event carries three bytes of microseconds per quarter note.
                if (type == 0x51 && n == 3 && p + 3 <= end)
                    tempos.push_back({tick, double((quint8(d[p]) << 16) | (quint8(d[p + 1]) << 8) |
                                                   quint8(d[p + 2]))});
                p += n;
            } else if (status == 0xf0 || status == 0xf7) {
                ++p;
                const qint64 n = readVlq(d, p, end);
                if (n < 0) break;
                p += n;
            } else {
                // A data byte here means running status: the previous status is reused and `p`
                // stays on the data.
                if (status & 0x80) {
                    running = status;
                    ++p;
                }
                p += dataLength(running);
            }
        }
        totalTicks_ = std::max(totalTicks_, tick);
        at = end;
    }
    // Tempos from all tracks merge by tick. The stable sort keeps track order for equal ticks, so
    // the later track's tempo wins below.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Before any tempo event, 500000 µs per quarter holds.
    changes_.push_back({0, 0, 500000});
    for (const auto& [tick, us] : tempos) {
        const Change& last = changes_.back();
        // Each change stores the milliseconds at its tick, carried on from the previous segment.
        // With division 480 and a change to 600000 at tick 960: 960·500000/480/1000 = 1000 ms.
        const double ms = last.ms + (tick - last.tick) * last.usPerQuarter / division_ / 1000.0;
        // A change on the same tick overwrites the tempo instead of adding a zero-length segment,
        // which keeps ticks strictly increasing for the searches.
        if (tick == last.tick)
            changes_.back().usPerQuarter = us;
        else
            changes_.push_back({tick, ms, us});
    }
    return true;
}

double TempoMap::ticksToMs(qint64 tick) const {
    if (changes_.empty()) return 0;
    // upper_bound finds the first change after `tick`, and the one before it governs. In the
    // example, tick 1440 gives 1000 + 480·600000/480/1000 = 1600 ms.
    auto it = std::upper_bound(changes_.begin(), changes_.end(), tick,
                               [](qint64 t, const Change& c) { return t < c.tick; });
    const Change& c = *(it - 1);
    return c.ms + (tick - c.tick) * c.usPerQuarter / division_ / 1000.0;
}

qint64 TempoMap::msToTicks(double ms) const {
    if (changes_.empty()) return 0;
    auto it = std::upper_bound(changes_.begin(), changes_.end(), ms,
                               [](double m, const Change& c) { return m < c.ms; });
    const Change& c = *(it - 1);
    return c.tick + qint64((ms - c.ms) * 1000.0 * division_ / c.usPerQuarter + 0.5);
}

QByteArray writeSmf(const std::vector<TimedMessage>& messages) {
    QByteArray track;
    track += QByteArray::fromHex("00ff51030f4240");  // 1,000,000 µs per quarter
    qint64 last = 0;
    for (const TimedMessage& m : messages) {
        // Times are clamped so they never run backward, because a delta cannot be negative. A tick
        // is a millisecond here, so the difference is the delta.
        const qint64 at = std::max(last, m.ms);
        appendVlq(track, quint32(at - last));
        // Each message's bytes go in as given, with its own status byte.
        track += m.bytes;
        last = at;
    }
    track += QByteArray::fromHex("00ff2f00");
    QByteArray out("MThd");
    appendBe32(out, 6);
    out += QByteArray::fromHex(
        "000000010"
        "3e8");
    out += "MTrk";
    appendBe32(out, quint32(track.size()));
    out += track;
    return out;
}

}  // namespace vel::media
