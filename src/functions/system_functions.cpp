// System functions: colours from components, the system's version, the
// environment, the command line and whether the script already runs.
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/engine.h"
#include "functions/functions.h"

namespace vel {

namespace {

int component(Engine& e, const QString& text, int high) {
    const double v = e.evaluateNumber(text);
    // The value is cut toward zero, then clamped: with high 255, 300.7 gives 255 and -0.9 gives 0.
    return std::clamp(static_cast<int>(v), 0, high);
}

// «ＲＧＢ（赤，緑，青）»: each part clamped to 0–255.
QString rgb(Engine& e, const QString& argument) {
    const QStringList p = e.splitArguments(argument, false);
    const int r = component(e, p.value(0), 255), g = component(e, p.value(1), 255),
              b = component(e, p.value(2), 255);
    // Red takes the low byte and blue the third, so (0, 0, 255) gives 0xFF0000.
    return Engine::colourText(r | (g << 8) | (b << 16));
}

constexpr int kHlsMax = 240;

int hueToRgb(int n1, int n2, int hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    // Adding kHlsMax / 12 before dividing by kHlsMax / 6 (40) rounds to the nearest value instead
    // of down.
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// «ＨＬＳ（色相，明度，彩度）» on the 0–240 scale: (0, 120, 240) is red.
QString hls(Engine& e, const QString& argument) {
    const QStringList p = e.splitArguments(argument, false);
    const int h = component(e, p.value(0), kHlsMax), l = component(e, p.value(1), kHlsMax),
              s = component(e, p.value(2), kHlsMax);
    int r, g, b;
    if (s == 0) {
        // With no saturation the colour is a grey: lightness 120 gives 120 * 255 / 240 = 127 in
        // every channel.
        r = g = b = l * 255 / kHlsMax;
    } else {
        // m2 and m1 are the upper and lower channel levels. For (0, 120, 240), m2 = (120 * 480 +
        // 120) / 240 = 240 and m1 = 0. Red then gets part(80) = 255, and green (hue 0) and blue
        // (hue 160) get 0.
        const int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                        : l + s - (l * s + kHlsMax / 2) / kHlsMax;
        const int m1 = 2 * l - m2;
        auto part = [&](int hue) {
            return std::clamp((hueToRgb(m1, m2, hue) * 255 + kHlsMax / 2) / kHlsMax, 0, 255);
        };
        r = part(h + kHlsMax / 3);
        g = part(h);
        b = part(h - kHlsMax / 3);
    }
    return Engine::colourText(r | (g << 8) | (b << 16));
}

// The kernel's release numbers ("6.1.0-18-amd64" → 6, 1, 0).
QList<int> kernelVersion() {
    struct utsname u;
    QList<int> parts;
    // When uname fails the list is empty, and the callers' value() calls give 0 for every part.
    if (uname(&u) != 0) return parts;
    for (const QString& p : QString::fromLatin1(u.release).split(u'.')) {
        int n = 0, i = 0;
        while (i < p.size() && p[i].isDigit()) n = n * 10 + p[i++].digitValue();
        parts << n;
        if (i < p.size()) break;
    }
    return parts;
}

QString systemVersion(Engine&, const QString&) {
    const QList<int> v = kernelVersion();
    return QStringLiteral("%1.%2").arg(v.value(0)).arg(v.value(1));
}
QString systemBuild(Engine&, const QString&) {
    // The third number, kept to its low 16 bits.
    return QString::number(kernelVersion().value(2) & 0xFFFF);
}
// Only the Windows families have names here.
QString systemKind(Engine&, const QString&) {
    return QString();
}

QString environmentVariable(Engine& e, const QString& argument) {
    // The name is the evaluated argument in the local 8-bit encoding; an unset variable gives an
    // empty text.
    return qEnvironmentVariable(e.evaluateValue(argument).toLocal8Bit().constData());
}

QString commandLineText(Engine& e, const QString&) {
    return e.commandLine;
}

// The script files another process of this program runs, as absolute paths.
bool runsScript(const QString& pid, const QString& ourExe, const QString& script) {
    const QString proc = QStringLiteral("/proc/") + pid;
    // Only processes whose executable link resolves to the same file as this process's link are
    // considered.
    if (QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget() != ourExe) return false;
    QFile f(proc + QStringLiteral("/cmdline"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QDir cwd(QFileInfo(proc + QStringLiteral("/cwd")).symLinkTarget());
    // argv[0] is skipped and options starting with '-' are ignored. Relative arguments are
    // resolved against that process's working folder before comparing them with the script's
    // absolute path.
    for (const QByteArray& arg : f.readAll().split('\0').mid(1))
        if (!arg.startsWith('-') && !arg.isEmpty() &&
            QFileInfo(cwd.absoluteFilePath(QFile::decodeName(arg))).absoluteFilePath() == script)
            return true;
    return false;
}

// «起動中»: "1" when another live process of this program runs the same script.
QString alreadyRunning(Engine& e, const QString&) {
    const QString ourExe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString script = QFileInfo(normalisePath(e.programPath)).absoluteFilePath();
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (pid != self && pid.front().isDigit() && runsScript(pid, ourExe, script))
            return QStringLiteral("1");
    return QStringLiteral("0");
}

// Each entry pairs a function number with its handler; registerSystemFunctions passes the whole
// table to addFunctions.
const FunctionEntry kFunctions[] = {
    {211, rgb},
    {212, systemVersion},
    {213, systemBuild},
    {214, systemKind},
    {215, environmentVariable},
    {216, alreadyRunning},
    {217, commandLineText},
    {221, hls},
};

}  // namespace

void registerSystemFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
