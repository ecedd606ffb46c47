/*
 * Runs one HTTP, HTTPS, FTP or FTPS transfer with libcurl on a worker thread that the HttpTransfer
 * constructor starts and the destructor joins. libcurl's functions are resolved on first use into
 * one shared CurlApi, configure applies the common options, and run transfers into memory or into
 * a hidden temporary file that replaces the target only on success. The worker reports progress
 * through the shared counters, whose cancelled flag makes libcurl abort, and publishes its
 * HttpResult under mutex_ before setting done_ and waking waitFor.
 */
#include "platform/http_transfer.h"

#include <curl/curl.h>
#include <stdio.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>

#include "platform/lazy_library.h"

namespace vel {

namespace {

// libcurl is opened when the first transfer starts: linked, it and its TLS,
// Kerberos, LDAP and SSH libraries cost more at every start than the rest of
// the start together.
struct CurlApi {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    const char* (*errorText)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    QString missing;  // why the library could not be used
};

// The function-local static is built once even when threads reach it together; every later call
// gets the same table, including its missing text.
const CurlApi& curlApi() {
    static const CurlApi api = [] {
        CurlApi a;
        // The library's soname, unchanged since its interface of 2006. The
        // functions get names of their own: curl.h makes curl_easy_setopt
        // and curl_easy_getinfo macros.
        LazyLibrary library("libcurl.so.4");
        library.resolve("curl_global_init", a.globalInit);
        library.resolve("curl_easy_init", a.easyInit);
        library.resolve("curl_easy_setopt", a.setopt);
        library.resolve("curl_easy_perform", a.perform);
        library.resolve("curl_easy_getinfo", a.getinfo);
        library.resolve("curl_easy_cleanup", a.cleanup);
        library.resolve("curl_easy_strerror", a.errorText);
        library.resolve("curl_slist_append", a.slistAppend);
        library.resolve("curl_slist_free_all", a.slistFreeAll);
        a.missing = library.missing();
        // curl_global_init runs only when every symbol resolved, and its failure is reported under
        // that function's name.
        if (a.missing.isEmpty() && a.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            a.missing = QStringLiteral("curl_global_init");
        return a;
    }();
    return api;
}

QString agent() {
    return QStringLiteral("velmora/0.952");
}

size_t toMemory(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t toFile(char* data, size_t size, size_t count, void* user) {
    // Returning fewer bytes than given, as on a full disk, makes libcurl stop with a write error.
    return fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

int progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
             curl_off_t ulNow) {
    auto* counters = static_cast<HttpTransfer::Counters*>(user);
    counters->done = std::max(dlNow, ulNow);
    counters->total = std::max(dlTotal, ulTotal);
    // A nonzero return aborts the transfer, so setting cancelled stops it at the next progress
    // call.
    return counters->cancelled ? 1 : 0;
}

size_t header(char* data, size_t size, size_t count, void* user) {
    const QByteArray line(data, static_cast<qsizetype>(size * count));
    // Called for every header line of every response, redirects included, so the last Content-Type
    // wins. 13 is the length of "content-type:", and trimming drops the CRLF: "Content-Type:
    // text/html\r\n" gives "text/html".
    if (line.toLower().startsWith("content-type:"))
        *static_cast<QString*>(user) = QString::fromLatin1(line.mid(13).trimmed());
    return size * count;
}

// TLS always verifies the peer and its host name, against the CA bundle the
// environment names when it names one.
void verifyPeers(const CurlApi& curl, CURL* c) {
    curl.setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"})
        if (const char* bundle = getenv(name); bundle && *bundle) {
            curl.setopt(c, CURLOPT_CAINFO, bundle);
            break;
        }
}

// The settings every request shares: redirects within http and https, peer
// and host name always verified, the environment's proxies and CA bundle,
// a connect timeout and a floor under the speed.
void configure(const CurlApi& curl, CURL* c, const QByteArray& url,
               HttpTransfer::Counters* counters, QString* type) {
    curl.setopt(c, CURLOPT_URL, url.constData());
    // Matches both "ftp" and "ftps" URLs; these get no redirects, user agent or header callback,
    // so type is left untouched.
    if (url.startsWith("ftp")) {
        curl.setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        curl.setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
        curl.setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
        // NOSIGNAL keeps libcurl from using signals for timeouts, as a transfer on a worker thread
        // needs; NOPROGRESS 0 turns the progress callback on.
        curl.setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl.setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl.setopt(c, CURLOPT_XFERINFODATA, counters);
        // Together with the next line, this abandons a transfer that moves less than 1 byte per
        // second for 60 seconds.
        curl.setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl.setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
        if (url.startsWith("ftps")) {
            // Explicit TLS on the ordinary port, always verified.
            curl.setopt(c, CURLOPT_URL, ("ftp" + url.mid(4)).constData());
            curl.setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            verifyPeers(curl, c);
        }
        (void)type;
        return;
    }
    curl.setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    verifyPeers(curl, c);
    curl.setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl.setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl.setopt(c, CURLOPT_USERAGENT, agent().toUtf8().constData());
    curl.setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl.setopt(c, CURLOPT_XFERINFODATA, counters);
    curl.setopt(c, CURLOPT_HEADERFUNCTION, header);
    curl.setopt(c, CURLOPT_HEADERDATA, type);
}

}  // namespace

HttpTransfer::HttpTransfer(const QString& url, const QString& targetFile)
    : HttpTransfer(TransferRequest{url.toUtf8(), targetFile, QString(), QString(), QString()}) {}

HttpTransfer::HttpTransfer(const TransferRequest& request) {
    // Opened here, on the statement's thread, before the worker needs it.
    (void)curlApi();
    // The worker calls run on this object, so the object must outlive it; the destructor's join
    // makes sure of that.
    worker_ = std::thread(&HttpTransfer::run, this, request);
}

HttpTransfer::~HttpTransfer() {
    // Makes the next progress callback abort, so the join waits for a quick end rather than the
    // whole transfer.
    counters_.cancelled = true;
    if (worker_.joinable()) worker_.join();
}

bool HttpTransfer::waitFor(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes a wait that starts after the end return at once and guards against
    // spurious wakeups; false means the time ran out.
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
}

void HttpTransfer::run(TransferRequest request) {
    const QByteArray& url = request.url;
    const QString& target = request.targetFile;
    HttpResult r;
    const CurlApi& curl = curlApi();
    CURL* c = curl.missing.isEmpty() ? curl.easyInit() : nullptr;
    FILE* out = nullptr;
    FILE* upload = nullptr;
    QByteArray temp;
    if (!target.isEmpty()) {
        const QFileInfo info(target);
        // The temporary file lies beside the target, so the final rename stays within one file
        // system. Mode "x" fails rather than open a file that already exists.
        temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                 QStringLiteral(".velmora-") +
                                 QString::number(QRandomGenerator::global()->generate(), 36));
        out = fopen(temp.constData(), "wbx");
        if (out) setvbuf(out, nullptr, _IOFBF, 1 << 20);
    }
    if (!c || (!target.isEmpty() && !out)) {
        r.error = !c ? QStringLiteral("no transfer library: ") + curl.missing
                     : QString::fromLocal8Bit(strerror(errno));
    } else {
        char message[CURL_ERROR_SIZE] = {};
        configure(curl, c, url, &counters_, &r.contentType);
        curl.setopt(c, CURLOPT_ERRORBUFFER, message);
        curl.setopt(c, CURLOPT_HTTPHEADER, nullptr);
        struct curl_slist* headers = curl.slistAppend(nullptr, "Cache-Control: no-cache");
        curl.setopt(c, CURLOPT_HTTPHEADER, headers);
        if (!request.user.isEmpty() || !request.password.isEmpty()) {
            curl.setopt(c, CURLOPT_USERNAME, request.user.toUtf8().constData());
            curl.setopt(c, CURLOPT_PASSWORD, request.password.toUtf8().constData());
        }
        if (!request.uploadFile.isEmpty()) {
            upload = fopen(QFile::encodeName(request.uploadFile).constData(), "rb");
            curl.setopt(c, CURLOPT_UPLOAD, 1L);
            curl.setopt(c, CURLOPT_READDATA, upload);
        }
        if (out) {
            curl.setopt(c, CURLOPT_WRITEFUNCTION, toFile);
            curl.setopt(c, CURLOPT_WRITEDATA, out);
        } else {
            curl.setopt(c, CURLOPT_WRITEFUNCTION, toMemory);
            curl.setopt(c, CURLOPT_WRITEDATA, &r.body);
        }
        // When the upload file cannot be opened, nothing is performed and the result counts as a
        // read error.
        const CURLcode code =
            request.uploadFile.isEmpty() || upload ? curl.perform(c) : CURLE_READ_ERROR;
        // connected is false only for the listed codes; any other failure, such as an HTTP error
        // status or a write error, still counts as connected.
        r.connected = code != CURLE_COULDNT_CONNECT && code != CURLE_COULDNT_RESOLVE_HOST &&
                      code != CURLE_LOGIN_DENIED && code != CURLE_URL_MALFORMAT &&
                      code != CURLE_OPERATION_TIMEDOUT && code != CURLE_USE_SSL_FAILED &&
                      code != CURLE_PEER_FAILED_VERIFICATION &&
                      code != CURLE_FTP_WEIRD_SERVER_REPLY;
        curl.getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        curl.slistFreeAll(headers);
        // Success needs a clean libcurl result and a status below 400; a 404 gives "HTTP 404". The
        // error buffer's text is preferred over the generic text for the code.
        r.ok = code == CURLE_OK && r.status < 400;
        if (code != CURLE_OK)
            r.error = QString::fromUtf8(*message ? message : curl.errorText(code));
        else if (r.status >= 400)
            r.error = QStringLiteral("HTTP %1").arg(r.status);
    }
    if (out) {
        // Flushing and syncing before the rename means the target name appears only once the bytes
        // are on disk; this failure does not replace an earlier error.
        if (fflush(out) != 0 || fsync(fileno(out)) != 0) {
            if (r.ok) r.error = QString::fromLocal8Bit(strerror(errno));
            r.ok = false;
        }
        fclose(out);
        // rename replaces an existing target in one step; on any failure the temporary file is
        // removed and the target is left as it was.
        if (r.ok && rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
            r.ok = false;
            r.error = QString::fromLocal8Bit(strerror(errno));
        }
        if (!r.ok) unlink(temp.constData());
    }
    if (upload) fclose(upload);
    if (c) curl.cleanup(c);
    // result_ and done_ change together under the mutex, so a woken waiter always finds the result
    // in place.
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = std::move(r);
    done_ = true;
    ended_.notify_all();
}

}  // namespace vel
