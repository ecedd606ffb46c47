// CAB archives written through libgcab (MSZIP). Reading them is libarchive's,
// as for every other format.
// clang-format off
#include <libgcab.h>
// clang-format on

#include <stdio.h>

#include <QFile>
#include <QFileInfo>

#include "core/textops.h"
#include "platform/archiver.h"

namespace vel {

namespace {

// Written file by file: the progress counts each file once it is in.
struct CabProgress {
    ArchiveProgress progress;
    GCancellable* cancellable;
};

gboolean fileWritten(GCabFile* file, gpointer data) {
    auto* p = static_cast<CabProgress*>(data);
    if (!p->progress.add(gcab_file_get_size(file))) g_cancellable_cancel(p->cancellable);
    return TRUE;
}

}  // namespace

ArchiveResult writeCab(const ArchiveRequest& request) {
    ArchiveResult r;
    const ArchiveContents contents(request, &r);
    GCabCabinet* cab = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GError* error = nullptr;
    for (const ArchiveSource& s : contents.sources()) {
        if (!r.ok) break;
        // A cabinet holds files only: folders come in through the names of
        // their files, links are left out.
        const QFileInfo info(s.path);
        if (info.isSymLink() || info.isDir()) continue;
        if (!info.isReadable()) {
            r.ok = false;
            r.code = info.exists() ? EACCES : ENOENT;
            r.problem = s.path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(r.code));
            break;
        }
        GFile* file = g_file_new_for_path(QFile::encodeName(s.path).constData());
        // Cabinets keep "\" between folder names.
        GCabFile* entry = gcab_file_new_with_file(
            QString(s.name).replace(u'/', u'\\').toUtf8().constData(), file);
        gcab_folder_add_file(folder, entry, FALSE, nullptr, nullptr);
        g_object_unref(entry);
        g_object_unref(file);
    }
    const QString temp = temporaryArchiveName(request.archive);
    if (r.ok && !gcab_cabinet_add_folder(cab, folder, &error)) {
        r.ok = false;
        r.problem = QString::fromUtf8(error->message);
    }
    GCancellable* cancellable = g_cancellable_new();
    CabProgress state{{request.progress, 0, totalSize(contents.sources())}, cancellable};
    if (r.ok) {
        GFile* out = g_file_new_for_path(QFile::encodeName(temp).constData());
        GFileOutputStream* stream = g_file_create(out, G_FILE_CREATE_PRIVATE, nullptr, &error);
        if (!stream ||
            !gcab_cabinet_write_simple(cab, G_OUTPUT_STREAM(stream), fileWritten, &state,
                                       cancellable, &error) ||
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
    if (g_cancellable_is_cancelled(cancellable)) {
        r = ArchiveResult();
        failCancelled(&r);
    }
    g_object_unref(cancellable);
    finishArchive(temp, request.archive, &r);
    return r;
}

}  // namespace vel
