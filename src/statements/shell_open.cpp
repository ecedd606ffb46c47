// Handing files and addresses to the desktop: «開け» through xdg-open, and
// file-type associations (a MIME type, a desktop entry, the default choice)
// through xdg-mime, for the current user only.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/engine.h"
#include "platform/safe_write.h"
#include "statements/desktop.h"

namespace vel {

// One access table per process, created on first use; its setClipboardText stays empty until a
// window-system layer fills it in.
DesktopAccess& desktopAccess() {
    static DesktopAccess access;
    return access;
}

void setClipboardText(Engine& e, const QString& text) {
    // The clipboard belongs to the window system, whose layer may still be
    // to load.
    if (!desktopAccess().setClipboardText) e.provideHandlers();
    if (desktopAccess().setClipboardText) desktopAccess().setClipboardText(text);
}

namespace {

// Twenty seconds for each xdg-mime run; openWithDesktop does not use it, because it does not wait
// for its program.
constexpr int kToolTimeoutMs = 20000;

// Runs a desktop tool with its arguments (no shell); empty on success, else
// what went wrong in the tool's own words.
QString runTool(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return tool + QStringLiteral(": not installed");
    QProcess p;
    // The arguments go to the program as a list with no shell, so spaces, quotes and "$" in them
    // are never reinterpreted.
    p.start(exe, args);
    if (!p.waitForFinished(kToolTimeoutMs)) {
        // A tool that hangs is killed and then given one more second to exit before the wait ends.
        p.kill();
        p.waitForFinished(1000);
        return tool + QStringLiteral(": no answer");
    }
    // Only a normal exit with code 0 counts as success; a crash is a failure even if its exit code
    // reads 0.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return tool + QStringLiteral(": ") +
           (said.isEmpty() ? QStringLiteral("exit status %1").arg(p.exitCode()) : said);
}

void reportToolFailure(Engine& e, const QString& what) {
    // The text must be stored before reportError(999) so that the report can include it.
    e.pendingPlatformError = what;
    e.reportError(999, kStyleError);
}

bool isAddress(const QString& text) {
    // A scheme needs a letter and at least one more character before the colon: "mailto:x"
    // matches, but "C:\a.txt" and "a:b" are treated as file paths.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

// «「a.txt」を開け», «「https://…」を開け»: the desktop's program for it.
void openWithDesktop(Engine& e) {
    const QString raw = e.evaluateValue(e.objectOperand);
    if (!e.guard()) return;
    QString argument = raw;
    if (!isAddress(raw)) {
        // Absolute, so the argument never begins with "-" and never reads as an option.
        argument = QFileInfo(normalisePath(raw)).absoluteFilePath();
        // The existence check applies to files only; an address goes to xdg-open unchecked.
        if (!QFileInfo::exists(argument)) {
            e.reportError(201, kStyleError, raw);
            return;
        }
    }
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // startDetached does not wait, so success only means that xdg-open was started, not that the
    // file was opened.
    if (exe.isEmpty() || !QProcess::startDetached(exe, {argument}))
        reportToolFailure(e, QStringLiteral("xdg-open: cannot start"));
}

QString applicationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/");
}
// Lower case, so "VXT" and "vxt" share velmora-vxt.desktop and application/x-velmora-vxt.
QString entryName(const QString& ext) {
    return QStringLiteral("velmora-%1.desktop").arg(ext.toLower());
}
QString ourType(const QString& ext) {
    return QStringLiteral("application/x-velmora-%1").arg(ext.toLower());
}

// One argument of an Exec line, quoted as desktop entries require.
QString execArgument(const QString& arg) {
    // "%1" becomes the desktop field code %f (one file); any other "%" is doubled so that it stays
    // literal.
    if (arg == QStringLiteral("%1")) return QStringLiteral("%f");
    QString a = arg;
    a.replace(u'%', QStringLiteral("%%"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+,@-]+$"));
    // An argument made only of these characters needs no quoting.
    if (plain.match(a).hasMatch()) return a;
    QString q;
    for (QChar c : a) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') q += u'\\';
        q += c;
    }
    // The file reads backslashes as escapes once more before splitting.
    q.replace(u'\\', QStringLiteral("\\\\"));
    // For example, the argument a b\c becomes "a b\\\\c": the backslash is escaped for the quoted
    // argument and then doubled again for the file.
    return u'"' + q + u'"';
}

QString execLine(const QString& command) {
    QStringList parts;
    // splitCommand follows shell-style quoting, so viewer "my file" %1 gives three arguments.
    for (const QString& arg : QProcess::splitCommand(command)) parts << execArgument(arg);
    return parts.join(u' ');
}

// A desktop entry value on one line.
QString entryValue(const QString& v) {
    QString r = v;
    // Backslashes are escaped first; otherwise the backslashes added for \n and \r would be
    // doubled as well.
    r.replace(u'\\', QStringLiteral("\\\\"));
    r.replace(u'\n', QStringLiteral("\\n"));
    r.replace(u'\r', QStringLiteral("\\r"));
    return r;
}

// The MIME type for an extension: the one the desktop knows, else ours,
// installed for the user. Empty after a report when it cannot be installed.
QString typeFor(Engine& e, const QString& ext, const QString& description) {
    const QMimeType known =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    // A type that was installed earlier under our own prefix is skipped here, so it is installed
    // again with the current description.
    if (known.isValid() && !known.isDefault() && !known.name().startsWith("application/x-velmora-"))
        return known.name();
    const QString type = ourType(ext);
    const QString xml = QDir::tempPath() + QStringLiteral("/velmora-%1.xml").arg(ext.toLower());
    const QString body =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
            "    <glob pattern=\"*.%3\"/>\n  </mime-type>\n</mime-info>\n")
            .arg(type, description.toHtmlEscaped(), ext.toLower().toHtmlEscaped());
    if (!writeFileSafely(xml, body.toUtf8()).ok()) {
        reportToolFailure(e, xml);
        return QString();
    }
    const QString failure =
        runTool(QStringLiteral("xdg-mime"),
                {QStringLiteral("install"), QStringLiteral("--mode"), QStringLiteral("user"), xml});
    // The temporary XML is removed whether or not the install succeeded.
    QFile::remove(xml);
    if (!failure.isEmpty()) {
        reportToolFailure(e, failure);
        return QString();
    }
    return type;
}

// «「vxt」を「viewer %1」として「説明」で関連付け»: the user's default program
// for files with that extension.
void associate(Engine& e) {
    const QStringList ops =
        e.extractParticleOperands({QStringLiteral("として"), QStringLiteral("で")});
    const QString description = e.evaluateValue(ops.value(0));
    QString ext = e.evaluateValue(e.objectOperand);
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    const QString command = e.evaluateValue(e.targetOperand);
    QString icon = trimBlanks(ops.value(1)).isEmpty() ? QString() : e.evaluateValue(ops.value(1));
    // With no icon given, the command's first word is used, e.g. "viewer" for "viewer %1".
    if (icon.isEmpty()) icon = QProcess::splitCommand(command).value(0);
    if (!e.guard()) return;
    // A "/" is refused because the extension becomes part of the entry's file name and of the
    // temporary XML path.
    if (ext.isEmpty() || ext.contains(u'/') || command.isEmpty()) {
        e.reportError(35, kStyleError);
        return;
    }
    const QString type = typeFor(e, ext, description);
    // typeFor has already reported the failure, and nothing has been written yet.
    if (type.isEmpty()) return;
    // NoDisplay keeps the entry out of menus; Name falls back to the extension when there is no
    // description.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\n"
                              "MimeType=%4;\nNoDisplay=true\n")
                              .arg(entryValue(description.isEmpty() ? ext : description),
                                   execLine(command), entryValue(icon), type);
    // The applications folder may not exist yet for a new user.
    QDir().mkpath(applicationsFolder());
    const QString path = applicationsFolder() + entryName(ext);
    const WriteResult written = writeFileSafely(path, entry.toUtf8());
    if (!written.ok()) {
        reportToolFailure(e, path + kCrLf + written.reason);
        return;
    }
    const QString failure =
        runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), entryName(ext), type});
    if (!failure.isEmpty()) reportToolFailure(e, failure);
}

// Takes our desktop entry out of the user's default choices.
void dropDefault(const QString& entry) {
    const QString list = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/mimeapps.list");
    QFile f(list);
    // With no mimeapps.list there are no defaults to drop.
    if (!f.open(QIODevice::ReadOnly)) return;
    QStringList kept;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.endsWith(u'=' + entry) && !line.endsWith(u'=' + entry + u';')) kept << line;
    f.close();
    writeFileSafely(list, kept.join(u'\n').toUtf8());
}

const StatementEntry kStatements[] = {{16, openWithDesktop}, {304, associate}};

}  // namespace

void removeAssociation(Engine& e, const QString& operand) {
    const int no = operand.indexOf(QStringLiteral("の"));
    // The extension is the text before the first "の"; when there is none, it is the operand
    // without its last four characters.
    QString ext = e.evaluateValue(no < 0 ? operand.left(operand.size() - 4) : operand.left(no));
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    if (!e.guard()) return;
    const QString path = applicationsFolder() + entryName(ext);
    // Only an association that has this code's desktop entry can be removed; otherwise the path is
    // reported as missing.
    if (!QFileInfo::exists(path)) {
        e.reportError(201, kStyleError, path);
        return;
    }
    dropDefault(entryName(ext));
    QFile::remove(path);
    const QString xml = QDir::tempPath() + QStringLiteral("/velmora-%1.xml").arg(ext.toLower());
    const QString mimeFile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/mime/packages/velmora-%1.xml").arg(ext.toLower());
    // A package file exists only for a type this code installed; a type that the desktop already
    // knew is left alone.
    if (QFileInfo::exists(mimeFile)) {
        // xdg-mime uninstall is given a copy of the installed package, under the same name, in the
        // temp folder.
        QFile::copy(mimeFile, xml);
        const QString failure = runTool(
            QStringLiteral("xdg-mime"),
            {QStringLiteral("uninstall"), QStringLiteral("--mode"), QStringLiteral("user"), xml});
        QFile::remove(xml);
        if (!failure.isEmpty()) reportToolFailure(e, failure);
    }
}

void registerShellHandlers(HandlerTables& t) {
    // Only the two statements in kStatements are registered here.
    t.addStatements(kStatements);
}

}  // namespace vel
