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
#include "platform/lazy_library.h"

namespace vel {

namespace {

// libgcab is opened when a script first writes a CAB archive, not at every
// start of every script; the GIO files and streams it writes through come
// with it.
#define VEL_GCAB_FUNCTIONS(X)     \
    X(gcab_cabinet_new)           \
    X(gcab_cabinet_add_folder)    \
    X(gcab_cabinet_write_simple)  \
    X(gcab_folder_new)            \
    X(gcab_folder_add_file)       \
    X(gcab_file_new_with_file)    \
    X(gcab_file_get_size)         \
    X(g_file_new_for_path)        \
    X(g_file_create)              \
    X(g_output_stream_close)      \
    X(g_cancellable_new)          \
    X(g_cancellable_cancel)       \
    X(g_cancellable_is_cancelled) \
    X(g_object_unref)             \
    X(g_error_free)

struct GcabApi : LibraryTable {
    VEL_GCAB_FUNCTIONS(VEL_LIBRARY_SLOT)
};

const GcabApi& gcab() {
    static const GcabApi api = openLibraryTable<GcabApi>(
        "libgcab-1.0.so.0",
        [](LazyLibrary& library, GcabApi& api) { VEL_GCAB_FUNCTIONS(VEL_LIBRARY_RESOLVE) });
    return api;
}

// Written file by file: the progress counts each file once it is in.
struct CabProgress {
    ArchiveProgress progress;
    GCancellable* cancellable;
};

gboolean fileWritten(GCabFile* file, gpointer data) {
    auto* p = static_cast<CabProgress*>(data);
    if (!p->progress.add(gcab().gcab_file_get_size(file)))
        gcab().g_cancellable_cancel(p->cancellable);
    return TRUE;
}

}  // namespace

ArchiveResult writeCab(const ArchiveRequest& request) {
    ArchiveResult r;
    if (!gcab().missing.isEmpty()) {
        r.ok = false;
        r.code = ELIBACC;
        r.problem = QStringLiteral("libgcab: ") + gcab().missing;
        return r;
    }
    const ArchiveContents contents(request, &r);
    GCabCabinet* cab = gcab().gcab_cabinet_new();
    GCabFolder* folder = gcab().gcab_folder_new(GCAB_COMPRESSION_MSZIP);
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
        GFile* file = gcab().g_file_new_for_path(QFile::encodeName(s.path).constData());
        // Cabinets keep "\" between folder names.
        GCabFile* entry = gcab().gcab_file_new_with_file(
            QString(s.name).replace(u'/', u'\\').toUtf8().constData(), file);
        gcab().gcab_folder_add_file(folder, entry, FALSE, nullptr, nullptr);
        gcab().g_object_unref(entry);
        gcab().g_object_unref(file);
    }
    const QString temp = temporaryArchiveName(request.archive);
    if (r.ok && !gcab().gcab_cabinet_add_folder(cab, folder, &error)) {
        r.ok = false;
        r.problem = QString::fromUtf8(error->message);
    }
    GCancellable* cancellable = gcab().g_cancellable_new();
    CabProgress state{{request.progress, 0, totalSize(contents.sources())}, cancellable};
    if (r.ok) {
        GFile* out = gcab().g_file_new_for_path(QFile::encodeName(temp).constData());
        GFileOutputStream* stream =
            gcab().g_file_create(out, G_FILE_CREATE_PRIVATE, nullptr, &error);
        if (!stream ||
            // A GFileOutputStream begins with the GOutputStream it extends.
            !gcab().gcab_cabinet_write_simple(cab, reinterpret_cast<GOutputStream*>(stream),
                                              fileWritten, &state, cancellable, &error) ||
            !gcab().g_output_stream_close(reinterpret_cast<GOutputStream*>(stream), nullptr,
                                          &error)) {
            r.ok = false;
            r.code = error ? error->code : 0;
            r.problem = error ? QString::fromUtf8(error->message) : QStringLiteral("cannot write");
        }
        if (stream) gcab().g_object_unref(stream);
        gcab().g_object_unref(out);
    }
    if (error) gcab().g_error_free(error);
    gcab().g_object_unref(folder);
    gcab().g_object_unref(cab);
    if (gcab().g_cancellable_is_cancelled(cancellable)) {
        r = ArchiveResult();
        failCancelled(&r);
    }
    gcab().g_object_unref(cancellable);
    finishArchive(temp, request.archive, &r);
    return r;
}

}  // namespace vel
