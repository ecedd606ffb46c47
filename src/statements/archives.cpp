// «圧縮» and «解凍»: ZIP archives written, every format the archive library
// knows read. The archive command's parts (sources, base folder, options)
// are worked out here and handed to the archiver as one request.
#include <QDir>
#include <QFileInfo>

#include "core/engine.h"
#include "platform/archiver.h"
#include "statements/desktop.h"

namespace vel {

namespace {

// Options: the で operand split at "＆" and "＋", each part read with the
// option table (a script variable first), the results joined.
QString readOptions(Engine& e, const QString& operand) {
    QString options;
    QString text = operand;
    text.replace(u'＋', u'＆');
    for (const QString& part : text.split(u'＆', Qt::SkipEmptyParts))
        options += e.evaluateWithTable(202, part);
    return options;
}

QString extensionOf(const QString& archive) {
    const QString name = fileNameOf(archive);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Sources split at the commas of a list; an absolute one brings its own folder.
void addSource(const QString& source, const QString& fromFolder, ArchiveRequest* request) {
    const QString s = normalisePath(trimBlanks(source));
    if (s.startsWith(u'/')) {
        request->baseFolder = folderOf(s);
        const QString name = fileNameOf(s);
        request->fileParts << (name.isEmpty() ? QStringLiteral("*.*") : name);
    } else {
        if (request->baseFolder.isEmpty()) request->baseFolder = normalisePath(fromFolder);
        request->fileParts << s;
    }
}

void reportArchiveFailure(Engine& e, int number, const ArchiveResult& r) {
    e.pendingPlatformError = r.problem;
    e.reportError(number, kStyleWarning,
                  QStringLiteral("エラー番号：") + QString::number(r.code) + kCrLf + r.problem);
}

// «「*.txt」を「a.zip」へ「data」から圧縮»
void compress(Engine& e) {
    const QStringList ops =
        e.extractParticleOperands({QStringLiteral("で"), QStringLiteral("から")});
    const QString sources = e.evaluateValue(e.objectOperand);
    const QString fromFolder =
        trimBlanks(ops.value(1)).isEmpty() ? QString() : e.evaluateValue(ops.value(1));
    const QString archive = normalisePath(e.evaluateValue(e.targetOperand));
    const QString options = readOptions(e, ops.value(0));
    if (!e.guard()) return;
    const QString ext = extensionOf(archive);
    if (ext == QStringLiteral("gca") || ext == QStringLiteral("rar")) {
        e.reportError(205, kStyleWarning, ext.toUpper());
        return;
    }
    if (ext != QStringLiteral("zip") && ext != QStringLiteral("cab") &&
        ext != QStringLiteral("lzh")) {
        e.reportError(206, kStyleWarning);
        return;
    }
    ArchiveRequest request;
    request.archive = archive;
    request.keepPermissions = options.contains(QStringLiteral("-a1"));
    QString list = sources;
    list.replace(u'、', u',').replace(u'，', u',');
    for (const QString& s : list.split(u',', Qt::SkipEmptyParts))
        addSource(s, fromFolder, &request);
    const ArchiveResult r = ext == QStringLiteral("cab")   ? writeCab(request)
                            : ext == QStringLiteral("lzh") ? writeLzh(request)
                                                           : writeZip(request);
    if (!r.ok) reportArchiveFailure(e, 207, r);
}

// «「a.zip」を「出力」へ解凍»
void extract(Engine& e) {
    const QString options = readOptions(e, e.extractParticleOperand(QStringLiteral("で")));
    const QString archive = normalisePath(e.evaluateValue(e.objectOperand));
    const QString dest = normalisePath(e.evaluateValue(e.targetOperand));
    if (!e.guard()) return;
    const QString ext = extensionOf(archive);
    if (ext == QStringLiteral("gca")) {
        e.pendingPlatformError = QStringLiteral("no reader for GCA archives");
        e.reportError(999, kStyleWarning);
        return;
    }
    static const QStringList known = {QStringLiteral("zip"), QStringLiteral("lzh"),
                                      QStringLiteral("cab"), QStringLiteral("rar")};
    if (!known.contains(ext)) {
        e.reportError(206, kStyleWarning);
        return;
    }
    if (!QFileInfo::exists(archive)) {
        e.reportError(201, kStyleError, archive);
        return;
    }
    auto ask = [&e](const QString& path) {
        return e.ui().messageBox(QStringLiteral("「%1」は既にあります。置き換えますか？").arg(path),
                                 e.programTitle, kStyleYesNo | kStyleQuestion) == kYes;
    };
    const ArchiveResult r = extractArchive(archive, dest.isEmpty() ? QStringLiteral(".") : dest,
                                           options.contains(QStringLiteral("-a1")), ask);
    if (!r.ok) reportArchiveFailure(e, 208, r);
    for (const QString& name : r.skipped)
        e.reportError(208, kStyleWarning,
                      QStringLiteral("エラー番号：0") + kCrLf + name +
                          QStringLiteral(" (outside the destination)"));
}

const StatementEntry kStatements[] = {{405, compress}, {406, extract}};

}  // namespace

void registerArchiveHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
