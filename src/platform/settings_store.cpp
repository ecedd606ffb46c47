#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/textops.h"
#include "platform/safe_write.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

const QString kMarker = QStringLiteral("VelmoraQuen");
// Digits and a few signs are replaced by control characters through this
// table; the substitution is its own inverse so AngouIn undoes AngouOut.
const QString kPlain = QStringLiteral("0123456789=.-_\\/");
const char16_t kScrambled[] = {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x0E, 0x0F,
                               0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

QChar scrambleChar(QChar c, bool out) {
    const char16_t u = c.unicode();
    for (int i = 0; i < kPlain.size(); ++i) {
        if (out && u == kPlain[i].unicode()) return QChar(kScrambled[i]);
        if (!out && u == kScrambled[i]) return kPlain[i];
    }
    // Letters move to their neighbour in the other direction of the alphabet;
    // characters beyond ASCII move one code up (out) or down (in).
    if ((u >= 'A' && u <= 'Z')) return QChar(static_cast<char16_t>('Z' - (u - 'A')));
    if ((u >= 'a' && u <= 'z')) return QChar(static_cast<char16_t>('z' - (u - 'a')));
    if (u >= 0x3000 && u < 0xD7FF) return QChar(static_cast<char16_t>(out ? u + 1 : u - 1));
    return c;
}

QString scramble(const QString& text, const QString& marker, bool out) {
    if (marker != kMarker) return QString();
    QString r = text;
    for (QChar& c : r) c = scrambleChar(c, out);
    return r;
}

}  // namespace

QuenSys::QuenSys() {
    QByteArray env = qgetenv("VELMORA_SETTINGS_FILE");
    if (!env.isEmpty()) {
        path_ = QString::fromLocal8Bit(env);
    } else {
        path_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/velmora/sysdatqu.qrf");
    }
}

QString QuenSys::marker() {
    return kMarker;
}
QString QuenSys::angouOut(const QString& t, const QString& m) {
    return scramble(t, m, true);
}
QString QuenSys::angouIn(const QString& t, const QString& m) {
    return scramble(t, m, false);
}

QString QuenSys::getQSetting(const QString& name, const QString& defaultValue) const {
    QString text;
    if (!readTextFile(path_, &text)) return defaultValue;
    const QString key = angouOut(name + u'=', kMarker);
    const int at = text.indexOf(key);
    if (at < 0) return defaultValue;
    int end = text.indexOf(kCrLf, at);
    if (end < 0) end = text.size();
    const int from = at + name.size() + 1;
    return angouIn(text.mid(from, end - from), kMarker);
}

bool QuenSys::setQSetting(const QString& name, const QString& value) const {
    // A missing file is created: a first setting must not be lost.
    QString text;
    if (QFile::exists(path_) && !readTextFile(path_, &text)) return false;
    QString v = value;
    v.remove(u'\n');
    const bool del = v == QStringLiteral("{{{Del}}}");
    const QString key = angouOut(name + u'=', kMarker);
    const int at = text.indexOf(key);
    QString result;
    if (at >= 0) {
        const QString head = text.left(at);
        const int lineEnd = text.indexOf(kCrLf, at);
        const QString tail = lineEnd >= 0 ? text.mid(lineEnd) : QString();
        if (del)
            result = head.isEmpty() ? tail.mid(2) : dropRight(head, 2) + tail;
        else
            result = head + key + angouOut(v, kMarker) + tail;
    } else {
        if (del) return true;
        result = key + angouOut(v, kMarker) + kCrLf + text;
    }
    while (result.endsWith(kCrLf)) result.chop(2);
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Our own file: UTF-8 loses nothing. Written beside and renamed, so a
    // failure keeps the old settings.
    return writeFileSafely(path_, (result + kCrLf).toUtf8()).ok();
}

QString QuenSys::windowsSDir() const {
    return QStringLiteral("/usr/lib");
}
QString QuenSys::windowsMDir() const {
    return QStringLiteral("/usr");
}

}  // namespace vel
