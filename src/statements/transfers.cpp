// Network transfers: «ダウンロード» over HTTP and HTTPS into a file, and the
// function «ＨＴＴＰでダウンロード» that gives a page as text. The transfer runs
// on a worker thread; the statement waits in steps of 100 ms, letting window
// events run, and a stop request aborts it.
#include <iconv.h>

#include <QRegularExpression>

#include "core/engine.h"
#include "platform/http_transfer.h"
#include "platform/safe_write.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

bool isHttp(const QString& address) {
    return address.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive) ||
           address.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive);
}

HttpResult waitForTransfer(Engine& e, HttpTransfer& transfer) {
    while (!transfer.waitFor(100)) {
        e.processEvents();
        if (e.stopRequested) transfer.cancel();
    }
    return transfer.result();
}

// «「http://…/a.zip」を「a.zip」へダウンロード»: the local file is replaced only
// by a complete answer; a failure leaves it as it was.
void download(Engine& e) {
    e.extractParticleOperand(QStringLiteral("で"));
    const QString remote = e.evaluateValue(e.objectOperand);
    const QString local = normalisePath(e.evaluateValue(e.targetOperand));
    if (!e.guard()) return;
    if (!isHttp(remote)) {
        e.reportError(QStringLiteral("この版ではまだ使えません") + kCrLf +
                          QStringLiteral("ダウンロード (FTP)"),
                      kStyleError);
        return;
    }
    if (!unwritableReason(local).isEmpty()) {
        e.reportError(202, kStyleError, local);
        return;
    }
    HttpTransfer transfer(remote, local);
    const HttpResult r = waitForTransfer(e, transfer);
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
    const HttpResult r = waitForTransfer(e, transfer);
    if (!r.ok || !isHttp(address)) {
        e.reportError(204, kStyleError, address);
        return QString();
    }
    return answerText(r);
}

const StatementEntry kStatements[] = {{407, download}};
const FunctionEntry kFunctions[] = {{600, downloadText}};

}  // namespace

void registerTransferHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addFunctions(kFunctions);
}

}  // namespace vel
