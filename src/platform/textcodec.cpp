#include "platform/textcodec.h"

#include <errno.h>
#include <iconv.h>

#include <QFile>
#include <QHash>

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

bool isValidUtf8(const QByteArray& bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = bytes.size();
    for (int i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) return false;
        for (int k = 1; k <= extra; ++k)
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

QString decodeFileText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return QString::fromLatin1(bytes);
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return fromSystemCodePage(bytes);
}

bool readTextFile(const QString& path, QString* text) {
    QFile f(normalisePath(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    *text = toCrLf(decodeFileText(f.readAll()));
    return true;
}

}  // namespace vel
