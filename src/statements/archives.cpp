// «圧縮» and «解凍»: ZIP, CAB and LZH archives written, every format the
// archive library knows read. The archive command's parts (sources, base folder, options)
// are worked out here and handed to the archiver as one request.
#include <QDir>
#include <QFileInfo>

#include "core/engine.h"
#include "platform/archive_request.h"
#include "platform/archiver.h"
#include "statements/desktop.h"
#include "statements/progress_window.h"

namespace vel {

namespace {

// Options: the で operand split at "＆" and "＋" outside brackets, each part
// read with the option table (a script variable first), the results joined.
// (Joining them with "＋" as arithmetic would add the texts up to 0.)
QString readOptions(Engine& e, const QString& operand) {
    QString options;
    for (const QString& part : splitOutsideBrackets(operand, QStringLiteral("＆＋")))
        if (!trimBlanks(part).isEmpty()) options += e.evaluateWithTable(202, part);
    return options;
}

void reportArchiveFailure(Engine& e, int number, const ArchiveResult& r) {
    // Keeps the archiver's own text as the pending platform error. The report then shows its code,
    // CR LF and the same text.
    e.pendingPlatformError = r.problem;
    e.reportError(number, kStyleWarning,
                  QStringLiteral("エラー番号：") + QString::number(r.code) + kCrLf + r.problem);
}

// «「*.txt」を「a.zip」へ「data」から圧縮»
void compress(Engine& e) {
    // The で operand (options) lands at index 0 and the から operand (base folder) at index 1, in the
    // order the particles are asked for; value() gives an empty text for one that is absent.
    const QStringList ops =
        e.extractParticleOperands({QStringLiteral("で"), QStringLiteral("から")});
    const QString sources = e.evaluateValue(e.objectOperand);
    // A blank から operand leaves the base folder empty instead of evaluating it.
    const QString fromFolder =
        trimBlanks(ops.value(1)).isEmpty() ? QString() : e.evaluateValue(ops.value(1));
    const QString archive = normalisePath(e.evaluateValue(e.targetOperand));
    const QString options = readOptions(e, ops.value(0));
    // No archive is written when guard() fails after the operands were evaluated.
    if (!e.guard()) return;
    ArchiveRequest request = compressRequest(sources, fromFolder, archive, options);
    JobProgress progress(e, QStringLiteral("圧縮 ") + fileNameOf(archive), request.hideProgress,
                         request.progressAtOnce);
    // The callback holds progress by reference, which is only valid because the writers below run
    // to completion inside this function.
    request.progress = [&progress](qint64 done, qint64 total) {
        return progress.step(done, total);
    };
    ArchiveResult r;
    // The format comes from the archive's name. RAR and GCA are not written: error 205 names the
    // extension, for example "a.rar" gives "RAR".
    switch (archiveFormatOf(archive)) {
        case ArchiveFormat::Rar:
        case ArchiveFormat::Gca:
            e.reportError(205, kStyleWarning, fileNameOf(archive).section(u'.', -1).toUpper());
            return;
        case ArchiveFormat::Unknown:
            e.reportError(206, kStyleWarning);
            return;
        case ArchiveFormat::Zip:
            r = writeZip(request);
            break;
        case ArchiveFormat::Cab:
            r = writeCab(request);
            break;
        case ArchiveFormat::Lzh:
            r = writeLzh(request);
            break;
    }
    if (!r.ok) reportArchiveFailure(e, 207, r);
}

// «「a.zip」を「出力」へ解凍»
void extract(Engine& e) {
    const QString options = readOptions(e, e.extractParticleOperand(QStringLiteral("で")));
    const QString archive = normalisePath(e.evaluateValue(e.objectOperand));
    const QString dest = normalisePath(e.evaluateValue(e.targetOperand));
    if (!e.guard()) return;
    const ArchiveFormat format = archiveFormatOf(archive);
    // GCA is turned away before the file is looked for. The reason goes into pendingPlatformError
    // because error 999 is reported without a detail text.
    if (format == ArchiveFormat::Gca) {
        e.pendingPlatformError = QStringLiteral("no reader for GCA archives");
        e.reportError(999, kStyleWarning);
        return;
    }
    if (format == ArchiveFormat::Unknown) {
        e.reportError(206, kStyleWarning);
        return;
    }
    // Checked after the format, so a missing file with an unknown extension reports 206, not 201.
    if (!QFileInfo::exists(archive)) {
        e.reportError(201, kStyleError, archive);
        return;
    }
    // Asked for each file that already exists at the destination; it replaces the file only when
    // the answer is Yes.
    auto ask = [&e](const QString& path) {
        return e.ui().messageBox(QStringLiteral("「%1」は既にあります。置き換えますか？").arg(path),
                                 e.programTitle, kStyleYesNo | kStyleQuestion) == kYes;
    };
    ArchiveRequest switches;
    // Only the switches of this otherwise blank request are used: hiding or showing progress, and
    // keeping permissions.
    applyArchiveOptions(options, &switches);
    JobProgress progress(e, QStringLiteral("解凍 ") + fileNameOf(archive), switches.hideProgress,
                         switches.progressAtOnce);
    const ArchiveResult r = extractArchive(
        archive, dest.isEmpty() ? QStringLiteral(".") : dest, switches.keepPermissions, ask,
        [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
    if (!r.ok) reportArchiveFailure(e, 208, r);
    // Each entry skipped for pointing outside the destination gets its own warning, even when the
    // extraction as a whole succeeded.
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
