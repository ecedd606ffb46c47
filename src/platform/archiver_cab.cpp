// CAB archives written through libgcab (MSZIP). Reading them is libarchive's,
// as for every other format.
// clang-format off
#include <libgcab.h>
// clang-format on

#include <stdio.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "core/textops.h"
#include "platform/archiver.h"
#include "platform/dir_listing.h"

namespace vel {

namespace {

// The regular files below the base folder that a file part designates;
// folders are walked, links are left out (a cabinet holds files only).
void collectFiles(const QString& base, const QString& part, QStringList* out) {
    QString folder, name;
    splitListArgument(part, &folder, &name);
    QStringList matches;
    if (name.contains(u'*') || name.contains(u'?')) {
        const FolderEntries entries = readFolder(base + folder);
        const auto patterns =
            patternsOf(name == QStringLiteral("*.*") ? QStringLiteral("*") : name);
        matches << filterNames(entries.files, patterns, folder)
                << filterNames(entries.folders, patterns, folder);
    } else {
        matches << folder + name;
    }
    for (const QString& m : matches) {
        const QFileInfo info(base + m);
        if (info.isSymLink()) continue;
        if (info.isFile()) out->append(m);
        if (!info.isDir()) continue;
        const FolderEntries inner = readFolder(base + m);
        for (const QString& f : inner.files) collectFiles(base, m + u'/' + f, out);
        for (const QString& d : inner.realFolders) collectFiles(base, m + u'/' + d, out);
    }
}

}  // namespace

ArchiveResult writeCab(const ArchiveRequest& request) {
    ArchiveResult r;
    const QString base =
        request.baseFolder.isEmpty() ? QString() : withTrailingSeparator(request.baseFolder);
    QStringList names;
    for (const QString& part : request.fileParts) collectFiles(base, part, &names);
    names.removeDuplicates();
    GCabCabinet* cab = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GError* error = nullptr;
    for (const QString& n : names) {
        if (!QFileInfo(base + n).isReadable()) {
            r.ok = false;
            r.code = EACCES;
            r.problem = base + n + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(EACCES));
            break;
        }
        GFile* file = g_file_new_for_path(QFile::encodeName(base + n).constData());
        // Cabinets keep "\" between folder names.
        GCabFile* entry =
            gcab_file_new_with_file(QString(n).replace(u'/', u'\\').toUtf8().constData(), file);
        gcab_folder_add_file(folder, entry, FALSE, nullptr, nullptr);
        g_object_unref(entry);
        g_object_unref(file);
    }
    const QFileInfo target(request.archive);
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".velmora-") +
                         QString::number(QRandomGenerator::global()->generate(), 36);
    if (r.ok && !gcab_cabinet_add_folder(cab, folder, &error)) {
        r.ok = false;
        r.problem = QString::fromUtf8(error->message);
    }
    if (r.ok) {
        GFile* out = g_file_new_for_path(QFile::encodeName(temp).constData());
        GFileOutputStream* stream = g_file_create(out, G_FILE_CREATE_PRIVATE, nullptr, &error);
        if (!stream ||
            !gcab_cabinet_write_simple(cab, G_OUTPUT_STREAM(stream), nullptr, nullptr, nullptr,
                                       &error) ||
            !g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, &error)) {
            r.ok = false;
            r.code = error ? error->code : 0;
            r.problem = error ? QString::fromUtf8(error->message) : QStringLiteral("cannot write");
        }
        if (stream) g_object_unref(stream);
        g_object_unref(out);
    }
    if (error) g_error_free(error);
    g_object_unref(folder);
    g_object_unref(cab);
    if (r.ok && ::rename(QFile::encodeName(temp).constData(),
                         QFile::encodeName(request.archive).constData()) != 0) {
        r.ok = false;
        r.code = errno;
        r.problem = QString::fromLocal8Bit(strerror(errno));
    }
    if (!r.ok) QFile::remove(temp);
    return r;
}

}  // namespace vel
