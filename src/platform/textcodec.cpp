#include "platform/textcodec.h"

#include <errno.h>
#include <iconv.h>

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <cstdio>
#include <vector>

#include "core/textops.h"
#include "platform/text_file.h"

namespace vel {

QString systemCodePage() {
    static const QString name = [] {
        QByteArray env = qgetenv("VELMORA_CODEPAGE");
        return env.isEmpty() ? QStringLiteral("CP932") : QString::fromLatin1(env);
    }();
    return name;
}

namespace {

bool isUtf8Name(const QString& encoding) {
    QString e = encoding.toUpper();
    e.remove(u'-');
    e.remove(u'_');
    return e == QStringLiteral("UTF8");
}

// A growable output area for iconv over either container, so that decoded
// text goes straight into the QString that keeps it (no copy of a large file).
template <class Container>
struct IconvOutput {
    Container& out;
    static constexpr qsizetype kUnit = sizeof(typename Container::value_type);
    char* base() { return reinterpret_cast<char*>(out.data()); }
    qsizetype bytes() const { return out.size() * kUnit; }
    // Grows to at least `want` bytes, keeping what is written.
    void grow(qsizetype want) { out.resize((want + kUnit - 1) / kUnit); }
    void finish(qsizetype used) { out.resize(used / kUnit); }
};

// Runs iconv over the whole input into `sink`, whose present size is the first
// guess; `replacement` is written for input it cannot convert, after which
// conversion resumes one unit later. False when iconv lacks the encodings.
// With `stopAtFailure` it ends at the first input it cannot convert instead.
template <class Sink>
bool runIconvInto(const char* to, const char* from, const QByteArray& in, int unit,
                  const QByteArray& replacement, bool* complete, Sink sink,
                  bool stopAtFailure = false) {
    *complete = true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *complete = false;
        sink.finish(0);
        return false;
    }
    char* inp = const_cast<char*>(in.constData());
    size_t inLeft = in.size();
    qsizetype used = 0;
    auto room = [&](qsizetype need) {
        if (sink.bytes() - used < need) sink.grow(std::max(sink.bytes() * 2, used + need) + 16);
    };
    while (inLeft > 0) {
        room(16);
        char* outp = sink.base() + used;
        size_t outLeft = sink.bytes() - used;
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        used = outp - sink.base();
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            room(sink.bytes() - used + 16);
            continue;
        }
        // Invalid or incomplete input: emit the replacement and skip a unit.
        *complete = false;
        if (stopAtFailure) break;
        room(replacement.size());
        memcpy(sink.base() + used, replacement.constData(), replacement.size());
        used += replacement.size();
        const size_t skip = std::min<size_t>(unit, inLeft);
        inp += skip;
        inLeft -= skip;
    }
    sink.finish(used);
    iconv_close(cd);
    return true;
}

// Decodes into a text with room for `extra` more units, so that line ends can
// be widened in place afterwards.
QString decodeWithRoom(const QByteArray& bytes, const QString& encoding, qsizetype extra) {
    QString text;
    if (isUtf8Name(encoding)) {
        // UTF-8 never gives more UTF-16 units than bytes, bad bytes included.
        text.resize(bytes.size() + extra);
        adviseLargeBuffer(text.data(), text.size() * 2);
        // A mark at the start stays, as QString::fromUtf8 keeps it (the caller drops
        // the file's own).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        QChar* end = decoder.appendToBuffer(text.data(), bytes);
        text.resize(end - text.constData());
        return text;
    }
    // Straight into UTF-16, the form QString keeps, so large files take one
    // pass. Code pages such as 932 give at most one unit per byte.
    text.resize(bytes.size() + extra);
    adviseLargeBuffer(text.data(), text.size() * 2);
    bool complete = true;
    static const QByteArray kReplacement("\xFD\xFF", 2);  // U+FFFD, little-endian
    runIconvInto("UTF-16LE", encoding.toLatin1().constData(), bytes, 1, kReplacement, &complete,
                 IconvOutput<QString>{text});
    return text;
}

}  // namespace

QString decodeText(const QByteArray& bytes, const QString& encoding) {
    if (isUtf8Name(encoding)) return QString::fromUtf8(bytes);
    return decodeWithRoom(bytes, encoding, 0);
}

QByteArray encodeText(const QString& text, const QString& encoding, bool* ok) {
    if (isUtf8Name(encoding)) {
        if (ok) *ok = true;
        return text.toUtf8();
    }
    // Convert from UTF-16 so that one unit can be skipped on failure.
    const QByteArray in =
        QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bool complete = true;
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    adviseLargeBuffer(out.data(), out.size());
    runIconvInto(encoding.toLatin1().constData(), "UTF-16LE", in, 2, QByteArray("?"), &complete,
                 IconvOutput<QByteArray>{out});
    if (ok) *ok = complete;
    return out;
}

namespace {

// The characters of the BMP that the named encoding takes only one way: iconv
// writes them as the bytes of another character (code page 932 writes U+301C
// WAVE DASH as the bytes of U+FF5E), so the file would give back another text.
// Worked out once, by writing every character and reading it back.
struct OneWayTable {
    bool any = false;
    char16_t lowest = 0xFFFF;
    std::vector<unsigned char> marks = std::vector<unsigned char>(0x10000, 0);
};

// Each character is written and read back on its own through one pair of
// converters: in one long text, each character the encoding lacks would make
// iconv convert the text before it again.
OneWayTable oneWayCharactersOf(const QString& encoding) {
    OneWayTable table;
    const QByteArray name = encoding.toLatin1();
    iconv_t out = iconv_open(name.constData(), "UTF-16LE");
    iconv_t in = iconv_open("UTF-16LE", name.constData());
    if (out != reinterpret_cast<iconv_t>(-1) && in != reinterpret_cast<iconv_t>(-1)) {
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            char16_t unit = char16_t(c), back[4] = {};
            char bytes[8];
            char *ip = reinterpret_cast<char*>(&unit), *op = bytes;
            size_t il = 2, ol = sizeof bytes;
            iconv(out, nullptr, nullptr, nullptr, nullptr);
            // A character the encoding lacks is left to encodeText's report.
            if (iconv(out, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
            char* bp = bytes;
            size_t bl = op - bytes, rl = sizeof back;
            char* rp = reinterpret_cast<char*>(back);
            iconv(in, nullptr, nullptr, nullptr, nullptr);
            const bool read = iconv(in, &bp, &bl, &rp, &rl) != static_cast<size_t>(-1);
            if (read && rp - reinterpret_cast<char*>(back) == 2 && back[0] == unit) continue;
            table.marks[c] = 1;
            table.any = true;
            table.lowest = std::min(table.lowest, char16_t(c));
        }
    }
    if (out != reinterpret_cast<iconv_t>(-1)) iconv_close(out);
    if (in != reinterpret_cast<iconv_t>(-1)) iconv_close(in);
    return table;
}

}  // namespace

bool systemCodePageHoldsExactly(const QString& text) {
    if (isUtf8Name(systemCodePage())) return true;
    static const OneWayTable table = oneWayCharactersOf(systemCodePage());
    if (!table.any) return true;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const unsigned char* marks = table.marks.data();
    const char16_t lowest = table.lowest;
    // In blocks without a branch per unit, so that a large text is one quick pass.
    constexpr qsizetype kBlock = 512;
    for (qsizetype at = 0, n = text.size(); at < n; at += kBlock) {
        unsigned char hit = 0;
        for (qsizetype i = at, end = std::min(n, at + kBlock); i < end; ++i)
            hit |= p[i] >= lowest ? marks[p[i]] : 0;
        if (hit) return false;
    }
    return true;
}

bool encodeTextExactly(const QString& text, const QString& encoding, QByteArray* out) {
    if (isUtf8Name(encoding)) {
        *out = text.toUtf8();
        return true;
    }
    const QByteArray in =
        QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bool complete = true;
    out->resize(in.size() + 16);
    adviseLargeBuffer(out->data(), out->size());
    runIconvInto(encoding.toLatin1().constData(), "UTF-16LE", in, 2, QByteArray(), &complete,
                 IconvOutput<QByteArray>{*out}, true);
    return complete;
}

QString fromSystemCodePage(const QByteArray& bytes) {
    return decodeText(bytes, systemCodePage());
}

QByteArray toSystemCodePage(const QString& text) {
    return encodeText(text, systemCodePage());
}

namespace {

// The length of the well-formed UTF-8 sequence at p[i] (1 for ASCII), or 0
// when the bytes there are not one (overlong forms, surrogates and values
// past U+10FFFF included).
int utf8SequenceAt(const unsigned char* p, qsizetype n, qsizetype i) {
    const unsigned char c = p[i];
    if (c < 0x80) return 1;
    int extra;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + extra >= n) return 0;
    if (p[i + 1] < low || p[i + 1] > high) return 0;
    for (int k = 2; k <= extra; ++k)
        if ((p[i + k] & 0xC0) != 0x80) return 0;
    return extra + 1;
}

struct Utf8Census {
    qsizetype wide = 0;     // well-formed sequences beyond ASCII
    qsizetype invalid = 0;  // bytes that start no well-formed sequence
    int firstBadLine = 0;   // from 1; 0 when every byte is well-formed
};

// Counts the whole text, except that it stops as soon as the bad bytes are
// too many for any rest of it to make the text mostly UTF-8 (see mostlyUtf8):
// a large code-page file is then settled after a small part of it.
Utf8Census utf8Census(const QByteArray& bytes) {
    Utf8Census census;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    int line = 1;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            if (p[i] == '\n') ++line;
            ++i;
            continue;
        }
        const int length = utf8SequenceAt(p, n, i);
        if (length == 0) {
            ++census.invalid;
            if (census.firstBadLine == 0) census.firstBadLine = line;
            ++i;
            // The rest can add at most one well-formed sequence per two bytes.
            if (4 * census.invalid > census.wide + (n - i)) break;
            continue;
        }
        ++census.wide;
        i += length;
    }
    return census;
}

// Shift_JIS text forms a well-formed UTF-8 sequence only by accident, so a
// text whose well-formed sequences outnumber its bad bytes many times over was
// written as UTF-8 and damaged, not written in another code page.
bool mostlyUtf8(const Utf8Census& census) {
    return census.wide > 0 && census.wide >= 4 * census.invalid;
}

}  // namespace

bool isValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8SequenceAt(p, bytes.size(), i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

namespace {

bool isAscii(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // In blocks, so that the test of each block runs wide and a file with
    // other bytes is known at its first such block.
    constexpr qsizetype kBlock = 256;
    for (qsizetype at = 0; at < n; at += kBlock) {
        unsigned char any = 0;
        for (qsizetype i = at, end = std::min(n, at + kBlock); i < end; ++i) any |= p[i];
        if (any >= 0x80) return false;
    }
    return true;
}

// A file's bytes as text with room for `extra` more units; see decodeFileText.
QString decodeFileTextWithRoom(const QByteArray& bytes, int* badLine, qsizetype extra) {
    if (badLine) *badLine = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWithRoom(QByteArray::fromRawData(bytes.constData() + 3, bytes.size() - 3),
                              QStringLiteral("UTF-8"), extra);
    if (isAscii(bytes)) {
        QString text;
        text.reserve(bytes.size() + extra);
        adviseLargeBuffer(text.data(), (bytes.size() + extra) * 2);
        text.append(QLatin1StringView(bytes));
        return text;
    }
    const Utf8Census census = utf8Census(bytes);
    if (census.invalid == 0) return decodeWithRoom(bytes, QStringLiteral("UTF-8"), extra);
    if (mostlyUtf8(census)) {
        if (badLine) *badLine = census.firstBadLine;
        return decodeWithRoom(bytes, QStringLiteral("UTF-8"), extra);
    }
    return decodeWithRoom(bytes, systemCodePage(), extra);
}

// Every LF not after a CR becomes CR LF, in place: the text was decoded with
// room for them, so a large file is neither copied nor reallocated.
void widenLoneLineFeeds(QString& text) {
    const qsizetype n = text.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == u'\n' && (i == 0 || p[i - 1] != u'\r')) ++lone;
    if (lone == 0) return;
    text.resize(n + lone);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    // From the back, so every unit still to be read is in its old place.
    for (qsizetype r = n, w = n + lone; w > r;) {
        const char16_t c = d[--r];
        d[--w] = c;
        if (c == u'\n' && (r == 0 || d[r - 1] != u'\r')) d[--w] = u'\r';
    }
}

qsizetype loneLineFeeds(const QByteArray& bytes) {
    qsizetype lone = 0;
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1))
        if (i == 0 || bytes[i - 1] != '\r') ++lone;
    return lone;
}

}  // namespace

QString decodeFileText(const QByteArray& bytes, int* badLine) {
    return decodeFileTextWithRoom(bytes, badLine, 0);
}

QString decodeFileTextCrLf(const QByteArray& bytes, int* badLine) {
    QString text = decodeFileTextWithRoom(bytes, badLine, loneLineFeeds(bytes));
    widenLoneLineFeeds(text);
    return text;
}

bool readTextFile(const QString& path, QString* text) {
    QFile f(normalisePath(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    int badLine = 0;
    *text = decodeFileTextCrLf(readWholeFile(f), &badLine);
    if (badLine > 0) {
        const QByteArray warning =
            QStringLiteral(
                "velmora: %1 の %2 行目に UTF-8 として正しくないバイトがあります。"
                "UTF-8 として読み、そのバイトを U+FFFD に置き換えました。\n")
                .arg(path)
                .arg(badLine)
                .toUtf8();
        fwrite(warning.constData(), 1, static_cast<size_t>(warning.size()), stderr);
    }
    return true;
}

}  // namespace vel
