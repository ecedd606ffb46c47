#include "platform/textcodec.h"

#include <errno.h>
#include <iconv.h>

#include <QFile>
#include <QHash>
#include <cstdio>

#include "core/textops.h"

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

// Runs iconv over the whole input; `replacement` is written for input it
// cannot convert, after which conversion resumes one unit later.
QByteArray runIconv(const char* to, const char* from, const QByteArray& in, int unit,
                    const QByteArray& replacement, bool* complete, qsizetype outGuess) {
    *complete = true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *complete = false;
        return QByteArray();
    }
    QByteArray out;
    out.resize(outGuess + 16);
    char* inp = const_cast<char*>(in.constData());
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            size_t used = outp - out.data();
            out.resize(out.size() * 2);
            outp = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // Invalid or incomplete input: emit the replacement and skip a unit.
        *complete = false;
        if (outLeft < static_cast<size_t>(replacement.size()) + 1) {
            size_t used = outp - out.data();
            out.resize(out.size() * 2 + replacement.size());
            outp = out.data() + used;
            outLeft = out.size() - used;
        }
        memcpy(outp, replacement.constData(), replacement.size());
        outp += replacement.size();
        outLeft -= replacement.size();
        size_t skip = std::min<size_t>(unit, inLeft);
        inp += skip;
        inLeft -= skip;
    }
    out.resize(outp - out.data());
    iconv_close(cd);
    return out;
}

}  // namespace

QString decodeText(const QByteArray& bytes, const QString& encoding) {
    if (isUtf8Name(encoding)) return QString::fromUtf8(bytes);
    // Straight into UTF-16, the form QString keeps, so large files take one pass.
    bool complete = true;
    static const QByteArray kReplacement("\xFD\xFF", 2);  // U+FFFD, little-endian
    const QByteArray utf16 = runIconv("UTF-16LE", encoding.toLatin1().constData(), bytes, 1,
                                      kReplacement, &complete, bytes.size() * 2);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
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
    QByteArray out = runIconv(encoding.toLatin1().constData(), "UTF-16LE", in, 2, QByteArray("?"),
                              &complete, in.size());
    if (ok) *ok = complete;
    return out;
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

Utf8Census utf8Census(const QByteArray& bytes) {
    Utf8Census census;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    int line = 1;
    for (qsizetype i = 0; i < n;) {
        const int length = utf8SequenceAt(p, n, i);
        if (length == 0) {
            ++census.invalid;
            if (census.firstBadLine == 0) census.firstBadLine = line;
            ++i;
            continue;
        }
        if (length > 1) ++census.wide;
        if (p[i] == '\n') ++line;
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

QString decodeFileText(const QByteArray& bytes, int* badLine) {
    if (badLine) *badLine = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return QString::fromLatin1(bytes);
    const Utf8Census census = utf8Census(bytes);
    if (census.invalid == 0) return QString::fromUtf8(bytes);
    if (mostlyUtf8(census)) {
        if (badLine) *badLine = census.firstBadLine;
        return QString::fromUtf8(bytes);
    }
    return fromSystemCodePage(bytes);
}

bool readTextFile(const QString& path, QString* text) {
    QFile f(normalisePath(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    int badLine = 0;
    *text = toCrLf(decodeFileText(f.readAll(), &badLine));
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
