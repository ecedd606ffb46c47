// «移動», «コピー», «削除», «変更»: file operations through our own file layer.
// Without immediate mode, replacing asks first and deleting goes to the trash;
// in immediate mode («すぐに削除», «…へすぐ移動», «削除２») neither happens.
#include <QDir>
#include <QFileInfo>

#include "core/engine.h"
#include "platform/file_ops.h"
#include "platform/safe_write.h"
#include "statements/desktop.h"
#include "statements/files.h"
#include "statements/settings.h"

namespace vel {

namespace {

enum class Operation { Copy, Move, Delete, Rename };

QString operationWord(Operation op) {
    switch (op) {
        case Operation::Copy:
            return QStringLiteral("コピー");
        case Operation::Move:
            return QStringLiteral("移動");
        case Operation::Delete:
            return QStringLiteral("削除");
        case Operation::Rename:
            return QStringLiteral("名前変更");
    }
    return QString();
}

struct Request {
    Operation op = Operation::Copy;
    bool immediate = false;
    QString sourceText, targetText;
};

// Reads immediate mode from the verb or the end of the target, and cuts it off.
Request readRequest(Engine& e, Operation op) {
    Request r;
    r.op = op;
    QString target = e.targetOperand;
    if (target.endsWith(QStringLiteral("すぐ"))) {
        target.chop(3);
        r.immediate = true;
    }
    if (e.verb.startsWith(QStringLiteral("すぐ")) || e.verb.contains(u'２') ||
        e.verb.contains(u'2'))
        r.immediate = true;
    r.sourceText = e.evaluateValue(e.objectOperand);
    r.targetText = target.isEmpty() ? QString() : e.evaluateValue(target);
    return r;
}

void reportFailure(Engine& e, Operation op, const QString& path, const QString& why) {
    e.reportError(
        QStringLiteral("「%1」を%2できませんでした。").arg(path, operationWord(op)) + kCrLf + why,
        kStyleError);
}

// False when the user keeps the existing entry.
bool mayReplace(Engine& e, const Request& r, const QString& to) {
    if (r.immediate || !entryExists(to)) return true;
    return e.ui().messageBox(QStringLiteral("「%1」は既にあります。置き換えますか？").arg(to),
                             e.programTitle, kStyleYesNo | kStyleQuestion) == kYes;
}

// The sources, or none after 201 when one of them is missing.
QStringList existingSources(Engine& e, const QString& sourceText) {
    const QStringList sources = expandSources(sourceText);
    for (const QString& s : sources)
        if (!entryExists(s)) {
            e.reportError(201, kStyleError, s);
            return {};
        }
    if (sources.isEmpty()) e.reportError(201, kStyleError, sourceText);
    return sources;
}

// Copies or moves every source; several sources, or a folder as destination,
// put each source inside it under its own name.
void transfer(Engine& e, const Request& r) {
    const QStringList sources = existingSources(e, r.sourceText);
    if (sources.isEmpty()) return;
    const QString dest = normalisePath(r.targetText);
    const bool intoFolder = sources.size() > 1 || QFileInfo(dest).isDir() || dest.endsWith(u'/');
    for (const QString& from : sources) {
        const QString to =
            intoFolder ? withTrailingSeparator(dest) + fileNameOf(QDir::cleanPath(from)) : dest;
        if (QFileInfo(to).absoluteFilePath() == QFileInfo(from).absoluteFilePath()) continue;
        if ((to + u'/').startsWith(QDir::cleanPath(from) + u'/') && QFileInfo(from).isDir()) {
            reportFailure(e, r.op, from, QStringLiteral("the destination lies inside it"));
            continue;
        }
        // A file without write bits is read-only for every statement, root's too.
        if (const QString bad = unwritableReason(to); !bad.isEmpty() && entryExists(to)) {
            reportFailure(e, r.op, from, to + kCrLf + bad);
            continue;
        }
        if (!mayReplace(e, r, to)) continue;
        const QString why = r.op == Operation::Copy ? copyEntry(from, to) : moveEntry(from, to);
        if (!why.isEmpty()) reportFailure(e, r.op, from, why);
    }
}

void move(Engine& e) {
    const Request r = readRequest(e, Operation::Move);
    if (e.guard()) transfer(e, r);
}

// «「a」を「b」へコピー»; without a destination the value goes to the clipboard.
void copy(Engine& e) {
    if (trimBlanks(e.targetOperand).isEmpty()) {
        setClipboardText(e, e.evaluateValue(e.objectOperand));
        return;
    }
    const Request r = readRequest(e, Operation::Copy);
    if (e.guard()) transfer(e, r);
}

// «「a.txt」を「b.txt」に変更»: a bare new name keeps the entry in its folder;
// an existing entry is never replaced.
void rename(Engine& e) {
    const Request r = readRequest(e, Operation::Rename);
    if (!e.guard()) return;
    const QStringList sources = existingSources(e, r.sourceText);
    if (sources.isEmpty()) return;
    const QString from = sources.front();
    QString to = normalisePath(r.targetText);
    if (!to.contains(u'/')) to = folderOf(from) + to;
    if (entryExists(to)) {
        e.reportError(QStringLiteral("「%1」は既にあります。").arg(to), kStyleError);
        return;
    }
    const QString why = moveEntry(from, to);
    if (!why.isEmpty()) reportFailure(e, Operation::Rename, from, why);
}

// «フォルダ　名前» after «削除»: an empty folder only.
void removeFolder(Engine& e, const QString& rest) {
    const QString raw = e.evaluateValue(rest);
    if (!e.guard()) return;
    const QString path = normalisePath(raw);
    if (!QFileInfo(path).isDir()) {
        e.reportError(201, kStyleError, raw);
        return;
    }
    if (!QDir().rmdir(path)) e.reportError(202, kStyleError, raw);
}

void removeFiles(Engine& e) {
    const Request r = readRequest(e, Operation::Delete);
    if (!e.guard()) return;
    for (const QString& path : existingSources(e, r.sourceText)) {
        const QString why = r.immediate ? removeEntry(path) : trashEntry(path);
        if (why.isEmpty()) continue;
        if (r.immediate)
            reportFailure(e, Operation::Delete, path, why);
        else {  // no trash: the entry stays, never deleted for good behind the user's back
            e.pendingPlatformError = path + kCrLf + why;
            e.reportError(999, kStyleError, path);
        }
    }
}

// «削除»: folders, associations, files and folders with contents.
void remove(Engine& e) {
    // «…をレジストリの…から削除», «…を設定ファイルの…から削除» first.
    if (deleteSettingsBranch(e)) return;
    const QString operand = e.objectOperand;
    if (operand.startsWith(QStringLiteral("フォルダ ")) ||
        operand.startsWith(QStringLiteral("フォルダ　"))) {
        removeFolder(e, operand.mid(5));
        return;
    }
    if (operand.endsWith(QStringLiteral("関連付け")) ||
        operand.endsWith(QStringLiteral("関連づけ"))) {
        removeAssociation(e, operand);
        return;
    }
    removeFiles(e);
}

const StatementEntry kStatements[] = {{400, move}, {401, copy}, {402, remove}, {403, rename}};

}  // namespace

void registerFileOperationHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
