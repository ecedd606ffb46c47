// File functions: reading whole files, file facts, searches and lists of
// files, folders and drives.
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "core/engine.h"
#include "functions/dates.h"
#include "functions/functions.h"
#include "platform/dir_listing.h"
#include "platform/jis_codec.h"
#include "platform/text_file.h"
#include "platform/textcodec.h"
#include "statements/csv_text.h"

namespace vel {

namespace {

// Reports a file that is not there: 204 (with its hint about quoting) when the
// script passed the bare number 0, which is what an unquoted path reads as.
void reportMissing(Engine& e, const QString& name, int style) {
    e.reportError(name == QStringLiteral("0") ? 204 : 201, style, name);
}

// The bytes of a file, or false after reporting (201 missing, 210 unreadable).
bool readFileBytes(Engine& e, const QString& name, QByteArray* bytes) {
    const QString path = normalisePath(name);
    QFile f(path);
    if (!QFileInfo::exists(path)) {
        reportMissing(e, name, kStyleWarning);
        return false;
    }
    if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
        e.pendingPlatformError = f.errorString();
        e.reportError(210, kStyleWarning, name);
        return false;
    }
    *bytes = readWholeFile(f);
    return true;
}

// «開け（ファイル）»: the whole file as text; a CSV file as a list.
QString openFile(Engine& e, const QString& argument) {
    const QString name = e.evaluateValue(argument);
    QByteArray bytes;
    if (!readFileBytes(e, name, &bytes)) return QString();
    const QString text = decodeTextFileBytes(bytes);
    return name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? csvTextToList(text) : text;
}

QString openEuc(Engine& e, const QString& argument) {
    QByteArray bytes;
    return readFileBytes(e, e.evaluateValue(argument), &bytes) ? decodeEucJp(bytes) : kNotFound;
}

QString openJis(Engine& e, const QString& argument) {
    QByteArray bytes;
    return readFileBytes(e, e.evaluateValue(argument), &bytes) ? decodeIso2022Jp(bytes) : kNotFound;
}

// The facts of a file, or false after 201 (the result is then empty).
bool statFile(Engine& e, const QString& name, struct stat* st) {
    if (::stat(QFile::encodeName(normalisePath(name)).constData(), st) == 0) return true;
    reportMissing(e, name, kStyleError);
    return false;
}

QString fileSize(Engine& e, const QString& argument) {
    struct stat st;
    if (!statFile(e, e.evaluateValue(argument), &st)) return QString();
    return QString::number(static_cast<qlonglong>(st.st_size));
}

QString fileModified(Engine& e, const QString& argument) {
    struct stat st;
    if (!statFile(e, e.evaluateValue(argument), &st)) return QString();
    const QDateTime t = QDateTime::fromSecsSinceEpoch(st.st_mtime);
    return DateForms::current().dateTimeText(
        Moment{t.date(), t.time().msecsSinceStartOfDay() / 1000});
}

// Attribute bits of a file as the language counts them: read-only = no write
// bit, hidden = a name beginning with ".", archive = any regular file; the
// system bit has no counterpart here.
int attributesOf(const QString& path, const struct stat& st) {
    int bits = 0;
    if ((st.st_mode & 0222) == 0) bits |= 1;
    if (fileNameOf(path).startsWith(u'.')) bits |= 2;
    if (S_ISREG(st.st_mode)) bits |= 32;
    return bits;
}

// «ファイル属性（ファイル，属性）»: "-1" when the file has the attribute.
QString fileAttribute(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, false);
    const QString name = e.evaluateValue(parts.value(0));
    const QString raw = trimBlanks(parts.value(1));
    const QString word = isQuoted(raw) ? e.evaluateValue(raw) : raw;
    const bool plain = word == QStringLiteral("0") || word == QStringLiteral("通常ファイル");
    const bool folder = word == QStringLiteral("フォルダ");
    const auto n = parseNumber(e.evaluateWithTable(204, raw));
    if (!plain && !folder && (!n || *n < 0 || *n > 255 || *n != static_cast<int>(*n))) {
        e.reportError(QStringLiteral("取得したい属性を指定して下さい"), kStyleWarning, raw);
        return QStringLiteral("0");
    }
    struct stat st;
    if (!statFile(e, name, &st)) return QStringLiteral("0");
    const int bits = attributesOf(normalisePath(name), st);
    bool has;
    if (folder)
        has = S_ISDIR(st.st_mode);
    else if (plain)
        has = S_ISREG(st.st_mode) && (bits & 3) == 0;
    else
        has = (bits & static_cast<int>(*n)) == static_cast<int>(*n);
    return has ? QStringLiteral("-1") : QStringLiteral("0");
}

QString folderPart(Engine& e, const QString& argument) {
    const QString p = e.evaluateValue(argument);
    const qsizetype cut = std::max(p.lastIndexOf(u'\\'), p.lastIndexOf(u'/'));
    return cut < 0 ? p : p.left(cut + 1);
}
QString namePart(Engine& e, const QString& argument) {
    return fileNameOf(e.evaluateValue(argument));
}
QString extensionPart(Engine& e, const QString& argument) {
    const QString p = e.evaluateValue(argument);
    const qsizetype dot = p.lastIndexOf(u'.');
    return dot < 0 ? p : p.mid(dot + 1);
}

QString joinEscaped(const QStringList& names) {
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names) out << escapeSeparators(n);
    return out.join(u',');
}

// The names below `folder`, with `prefix` before each: its files (or its
// folders) that pass the patterns, then those of every real subfolder.
void collect(const QString& folder, const QString& prefix, const std::vector<NamePattern>& patterns,
             bool folders, bool recursive, QStringList* out) {
    const FolderEntries entries = readFolder(folder);
    *out << filterNames(folders ? entries.folders : entries.files, patterns, prefix);
    if (!recursive) return;
    const QString base = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& sub : entries.realFolders)
        collect(base + sub + u'/', prefix + sub + u'/', patterns, folders, true, out);
}

QString listOf(Engine& e, const QString& argument, bool folders, bool recursive) {
    QString folder, names;
    splitListArgument(e.evaluateValue(argument), &folder, &names);
    QStringList out;
    collect(folder, QString(), patternsOf(names), folders, recursive, &out);
    return joinEscaped(out);
}

QString fileList(Engine& e, const QString& a) {
    return listOf(e, a, false, false);
}
QString folderList(Engine& e, const QString& a) {
    return listOf(e, a, true, false);
}
QString allFileList(Engine& e, const QString& a) {
    return listOf(e, a, false, true);
}
QString allFolderList(Engine& e, const QString& a) {
    return listOf(e, a, true, true);
}

// The roots scripts may call drives: "/" and the mount points of real storage.
QStringList driveRoots() {
    QStringList roots;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        const QString root = s.rootPath();
        if (root != QStringLiteral("/") && s.isValid() && s.device().startsWith("/dev/"))
            roots << withTrailingSeparator(root);
    }
    roots.removeDuplicates();
    sortNames(&roots);
    roots.prepend(QStringLiteral("/"));
    return roots;
}

QString driveList(Engine&, const QString&) {
    return driveRoots().join(u',');
}
QString driveSearch(Engine& e, const QString& argument) {
    const auto n = parseNumber(e.evaluateValue(argument));
    const QStringList roots = driveRoots();
    return n && *n >= 0 && *n < roots.size() ? roots[static_cast<int>(*n)] : QString();
}

// The state of «ファイル検索» and «フォルダ検索»: the matches left to give.
QStringList& pendingFiles() {
    static QStringList names;
    return names;
}
QStringList& pendingFolders() {
    static QStringList names;
    return names;
}

QString nextOf(QStringList& pending) {
    return pending.isEmpty() ? QString() : pending.takeFirst();
}

// «ファイル検索（パターン）» starts a search and gives the first file that
// matches; «ファイル検索» gives the next one, empty at the end.
QString fileSearch(Engine& e, const QString& argument) {
    if (trimBlanks(argument).isEmpty()) return nextOf(pendingFiles());
    QString folder, names;
    splitListArgument(e.evaluateValue(argument), &folder, &names);
    const FolderEntries entries = readFolder(folder);
    pendingFiles() = filterNames(entries.files, patternsOf(names));
    pendingFiles().removeDuplicates();
    return nextOf(pendingFiles());
}

// «フォルダ検索（フォルダ）»: ".", "..", then the subfolders, one per call.
QString folderSearch(Engine& e, const QString& argument) {
    if (trimBlanks(argument).isEmpty()) return nextOf(pendingFolders());
    QString path = normalisePath(e.evaluateValue(argument));
    if (!QFileInfo(path).isDir()) path = folderOf(path);
    const FolderEntries entries = readFolder(path);
    pendingFolders() =
        entries.ok ? QStringList{QStringLiteral("."), QStringLiteral("..")} : QStringList();
    pendingFolders() << entries.folders;
    return nextOf(pendingFolders());
}

const FunctionEntry kFunctions[] = {
    {400, openFile},      {401, fileSearch},    {402, folderSearch},  {403, driveSearch},
    {404, fileSize},      {405, fileModified},  {406, fileAttribute}, {407, folderPart},
    {408, namePart},      {409, extensionPart}, {410, openEuc},       {411, openJis},
    {412, fileList},      {413, folderList},    {414, driveList},     {415, allFileList},
    {416, allFolderList},
};

}  // namespace

void registerFileFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
