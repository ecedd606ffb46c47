/*
 * Turns the operands of the archive statements into an ArchiveRequest. compressRequest normalises
 * the archive path and lets applyArchiveOptions set its switches. It then cuts the source list
 * with splitOutsideBrackets, so a separator inside brackets stays part of a name. archiveFormatOf
 * chooses the format from the extension alone.
 */
#include "platform/archive_request.h"

#include <QRegularExpression>

#include "core/textops.h"

namespace vel {

ArchiveFormat archiveFormatOf(const QString& archive) {
    const QString name = fileNameOf(normalisePath(archive));
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name with no dot gives an empty extension and so Unknown; "a.tar.ZIP" yields "zip", taken
    // after the last dot.
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == QStringLiteral("zip")) return ArchiveFormat::Zip;
    if (ext == QStringLiteral("cab")) return ArchiveFormat::Cab;
    if (ext == QStringLiteral("lzh")) return ArchiveFormat::Lzh;
    if (ext == QStringLiteral("rar")) return ArchiveFormat::Rar;
    if (ext == QStringLiteral("gca")) return ArchiveFormat::Gca;
    return ArchiveFormat::Unknown;
}

QStringList splitOutsideBrackets(const QString& text, const QString& separators) {
    static const QString opening = QStringLiteral("「『（(［[【");
    static const QString closing = QStringLiteral("」』）)］]】");
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : text) {
        if (opening.contains(c)) {
            ++depth;
        } else if (closing.contains(c) && depth > 0) {
            --depth;
        } else if (depth == 0 && separators.contains(c)) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last piece is always added, so "a,b," gives "a", "b" and "", and empty text gives one
    // empty piece; compressRequest drops empty pieces.
    parts << current;
    return parts;
}

void applyArchiveOptions(const QString& options, ArchiveRequest* request) {
    static const QRegularExpression blanks(QStringLiteral("[\\s　]+"));
    // The ideographic space separates options as well; options are matched without regard to case,
    // and the switches are only ever set, never cleared.
    for (const QString& o : options.split(blanks, Qt::SkipEmptyParts)) {
        const QString s = o.toLower();
        if (s == QStringLiteral("-n1")) request->hideProgress = true;
        if (s == QStringLiteral("-jp1")) request->progressAtOnce = true;
        if (s == QStringLiteral("-a1")) request->keepPermissions = true;
    }
}

ArchiveRequest compressRequest(const QString& sources, const QString& fromFolder,
                               const QString& archive, const QString& options) {
    ArchiveRequest request;
    request.archive = normalisePath(archive);
    applyArchiveOptions(options, &request);
    for (const QString& source : splitOutsideBrackets(sources, QStringLiteral(",、，"))) {
        const QString s = normalisePath(trimBlanks(source));
        if (s.isEmpty()) continue;
        // A source whose path has no name after its last folder takes "*.*", meaning everything in
        // that folder.
        if (s.startsWith(u'/')) {
            const QString name = fileNameOf(s);
            request.parts.append({folderOf(s), name.isEmpty() ? QStringLiteral("*.*") : name});
        } else {
            request.parts.append({normalisePath(trimBlanks(fromFolder)), s});
        }
    }
    return request;
}

}  // namespace vel
