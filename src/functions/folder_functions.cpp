// Well-known folders (each ending "/") and the short text of a byte count.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

#include "core/engine.h"
#include "functions/functions.h"
#include "platform/settings_store.h"

namespace vel {

namespace {

QString standardFolder(QStandardPaths::StandardLocation where, const QString& below = QString()) {
    return withTrailingSeparator(QStandardPaths::writableLocation(where) + below);
}

QString workingFolder(Engine&, const QString&) {
    return withTrailingSeparator(QDir::currentPath());
}
QString windowsFolder(Engine&, const QString&) {
    return withTrailingSeparator(QuenSys().windowsMDir());
}
QString systemFolder(Engine&, const QString&) {
    return withTrailingSeparator(QuenSys().windowsSDir());
}
QString temporaryFolder(Engine&, const QString&) {
    return withTrailingSeparator(QDir::tempPath());
}
QString desktopFolder(Engine&, const QString&) {
    return standardFolder(QStandardPaths::DesktopLocation);
}
QString documentsFolder(Engine&, const QString&) {
    return standardFolder(QStandardPaths::DocumentsLocation);
}
// Favourites and send-to have no counterpart on this desktop.
QString noFolder(Engine&, const QString&) {
    return QString();
}
// Desktop entries of the user's menu live in one folder.
QString menuFolder(Engine&, const QString&) {
    return standardFolder(QStandardPaths::GenericDataLocation, QStringLiteral("/applications"));
}
// Programs placed here start with the session, so a script must be allowed to
// learn it.
QString startupFolder(Engine& e, const QString&) {
    if (!e.guard()) return QString();
    return standardFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/autostart"));
}
QString scriptFolder(Engine& e, const QString&) {
    return folderOf(QFileInfo(normalisePath(e.programPath)).absoluteFilePath());
}
QString scriptFileName(Engine& e, const QString&) {
    return fileNameOf(e.programPath);
}
QString programFilesFolder(Engine&, const QString&) {
    return QStringLiteral("/opt/");
}

// Keeps three significant digits, cutting the rest off.
QString threeDigits(double v) {
    const int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::floor(v * scale + 1e-9) / scale, 'f', decimals);
}

// «ファイルサイズ形式（1536）» → "1.50 KB": bytes below 1024, else the
// largest unit that keeps the number below 1000.
QString sizeText(Engine& e, const QString& argument) {
    const double bytes = std::floor(e.evaluateNumber(argument));
    if (bytes < 1024)
        return QString::number(static_cast<qlonglong>(bytes)) + QStringLiteral(" バイト");
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double v = bytes / 1024;
    int unit = 0;
    while (v >= 1000 && unit < 5) {
        v /= 1024;
        ++unit;
    }
    return threeDigits(v) + u' ' + QLatin1String(kUnits[unit]);
}

const FunctionEntry kFunctions[] = {
    {500, workingFolder}, {501, windowsFolder},   {502, systemFolder},       {503, temporaryFolder},
    {504, desktopFolder}, {505, documentsFolder}, {506, noFolder},           {507, menuFolder},
    {508, menuFolder},    {509, startupFolder},   {510, noFolder},           {511, scriptFolder},
    {512, sizeText},      {513, scriptFileName},  {514, programFilesFolder},
};

}  // namespace

void registerFolderFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
