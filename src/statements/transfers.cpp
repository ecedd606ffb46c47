// Network transfers: «ダウンロード» over HTTP and HTTPS into a file, and the
// function «ＨＴＴＰでダウンロード» that gives a page as text. The transfer runs
// on a worker thread; the statement waits in steps of 100 ms, letting window
// events run, and a stop request aborts it.
#include <iconv.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "core/engine.h"
#include "platform/http_transfer.h"
#include "platform/safe_write.h"
#include "platform/textcodec.h"
#include "statements/progress_window.h"

namespace vel {

namespace {

// The FTP settings: kept for the life of the process, the password in memory
// only (never written, never shown, never put into an address).
struct FtpSettings {
    QString server, user, password;
};
FtpSettings& ftp() {
    static FtpSettings settings;
    return settings;
}

void ftpServerItem(Engine& e) {
    ftp().server = trimBlanks(e.evaluateValue(e.objectOperand));
}
void ftpUserItem(Engine& e) {
    ftp().user = e.evaluateValue(e.objectOperand);
}
void ftpPasswordItem(Engine& e) {
    ftp().password = e.evaluateValue(e.objectOperand);
}

// The address of a remote path on the FTP server: "host", "host:port" or
// "ftps://host[:port]"; the path is relative to the login folder.
QByteArray ftpUrl(const QString& remotePath) {
    QString server = ftp().server;
    const bool tls = server.startsWith(QStringLiteral("ftps://"), Qt::CaseInsensitive);
    if (tls) server = server.mid(7);
    if (server.startsWith(QStringLiteral("ftp://"), Qt::CaseInsensitive)) server = server.mid(6);
    while (server.endsWith(u'/')) server.chop(1);
    QString path = QString(remotePath).replace(u'\\', u'/');
    QStringList parts;
    for (const QString& p : path.split(u'/'))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return (tls ? "ftps://" : "ftp://") + server.toUtf8() + '/' + parts.join(u'/').toUtf8();
}

TransferRequest ftpRequest(const QString& remotePath) {
    TransferRequest r;
    r.url = ftpUrl(remotePath);
    r.user = ftp().user;
    r.password = ftp().password;
    return r;
}

bool isHttp(const QString& address) {
    return address.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive) ||
           address.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive);
}

// Waits for the transfer, letting events run every 100 ms; a transfer that
// lasts over a second shows the progress window, whose Cancel stops it as a
// stop request of the run does.
HttpResult waitForTransfer(Engine& e, HttpTransfer& transfer, const QString& title) {
    JobProgress progress(e, title, false, false);
    while (!transfer.waitFor(100)) {
        if (!progress.step(transfer.bytesDone(), transfer.bytesTotal())) transfer.cancel();
    }
    return transfer.result();
}

// Reports an FTP failure: 701 when no connection or login was made, else the
// transfer's own number with the remote name. The password is never in it.
void reportFtpFailure(Engine& e, const HttpResult& r, int transferError, const QString& name) {
    if (!r.connected || ftp().server.isEmpty()) {
        e.reportError(701, kStyleError);
        return;
    }
    e.pendingPlatformError = r.error;
    e.reportError(transferError, kStyleError, name);
}

// «「data/a.txt」を「受信」へダウンロード»: from the FTP server into the local
// folder, under the remote name's last part.
void downloadFtp(Engine& e, const QString& remote, const QString& localFolder) {
    if (ftp().server.isEmpty()) {
        e.reportError(701, kStyleError);
        return;
    }
    TransferRequest request = ftpRequest(remote);
    request.targetFile = withTrailingSeparator(localFolder) + fileNameOf(remote);
    if (!unwritableReason(request.targetFile).isEmpty()) {
        e.reportError(202, kStyleError, request.targetFile);
        return;
    }
    HttpTransfer transfer(request);
    const HttpResult r =
        waitForTransfer(e, transfer, QStringLiteral("ダウンロード ") + fileNameOf(remote));
    if (!r.ok) reportFtpFailure(e, r, 703, remote);
}

// «「a.txt」を「受信箱」へアップロード»: the file keeps its name in the remote
// folder; the current folder is never changed.
void upload(Engine& e) {
    e.extractParticleOperand(QStringLiteral("で"));
    const QString local = normalisePath(e.evaluateValue(e.objectOperand));
    const QString folder = e.evaluateValue(e.targetOperand);
    if (!e.guard()) return;
    if (!QFileInfo(local).isFile()) {
        e.reportError(201, kStyleError, local);
        return;
    }
    if (ftp().server.isEmpty()) {
        e.reportError(701, kStyleError);
        return;
    }
    QString remoteFolder = QString(folder).replace(u'\\', u'/');
    if (!remoteFolder.isEmpty() && !remoteFolder.endsWith(u'/')) remoteFolder += u'/';
    TransferRequest request = ftpRequest(remoteFolder + fileNameOf(local));
    request.uploadFile = local;
    HttpTransfer transfer(request);
    const HttpResult r =
        waitForTransfer(e, transfer, QStringLiteral("アップロード ") + fileNameOf(local));
    if (!r.ok) reportFtpFailure(e, r, 702, local);
}

// «「http://…/a.zip」を「a.zip」へダウンロード»: the local file is replaced only
// by a complete answer; a failure leaves it as it was.
void download(Engine& e) {
    e.extractParticleOperand(QStringLiteral("で"));
    const QString remote = e.evaluateValue(e.objectOperand);
    const QString local = normalisePath(e.evaluateValue(e.targetOperand));
    if (!e.guard()) return;
    if (!isHttp(remote)) {
        downloadFtp(e, remote, local);
        return;
    }
    if (!unwritableReason(local).isEmpty()) {
        e.reportError(202, kStyleError, local);
        return;
    }
    HttpTransfer transfer(remote, local);
    const HttpResult r =
        waitForTransfer(e, transfer, QStringLiteral("ダウンロード ") + fileNameOf(local));
    if (!r.ok) {
        e.pendingPlatformError = r.error;
        e.reportError(703, kStyleError, remote);
    }
}

bool iconvKnows(const QString& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.toLatin1().constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

// The text of an answer: by the charset it names when iconv knows it, else by
// the rule for files (UTF-8 when the bytes are, else the system code page).
QString answerText(const HttpResult& r) {
    static const QRegularExpression charsetRe(QStringLiteral("charset=\"?([A-Za-z0-9._:-]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString charset = charsetRe.match(r.contentType).captured(1);
    QString text = !charset.isEmpty() && iconvKnows(charset) ? decodeText(r.body, charset)
                                                             : decodeFileText(r.body);
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// «ＨＴＴＰでダウンロード（アドレス）»
QString downloadText(Engine& e, const QString& argument) {
    const QString address = e.evaluateValue(argument);
    HttpTransfer transfer(address, QString());
    const HttpResult r = waitForTransfer(e, transfer, QStringLiteral("ダウンロード ") + address);
    if (!r.ok || !isHttp(address)) {
        e.reportError(204, kStyleError, address);
        return QString();
    }
    return answerText(r);
}

const StatementEntry kStatements[] = {{407, download}, {408, upload}};
const StatementEntry kSystemItems[] = {
    {30, ftpPasswordItem}, {31, ftpUserItem}, {32, ftpServerItem}};
const FunctionEntry kFunctions[] = {{600, downloadText}};

}  // namespace

void registerTransferHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addFunctions(kFunctions);
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
