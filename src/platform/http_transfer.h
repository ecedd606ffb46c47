// HTTP and HTTPS downloads through libcurl on a worker thread, so the
// statement that waits can let window events run. A download to a file is
// written beside the target and renamed over it only when complete.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vel {

// One transfer: an http, https, ftp or ftps address; the answer into a file
// (written beside it and renamed when complete) or into memory; or, for an
// upload, a local file sent to the address. Credentials never enter the
// address.
struct TransferRequest {
    QByteArray url;
    QString targetFile;  // empty: keep the answer in memory
    QString uploadFile;  // not empty: send this file instead of fetching
    QString user, password;
};

struct HttpResult {
    bool ok = false;
    bool connected = true;  // false when no connection or login was made
    long status = 0;
    QString error;        // why it failed, for the report
    QString contentType;  // the Content-Type header of the answer
    QByteArray body;      // the answer, when it was kept in memory
};

class HttpTransfer {
  public:
    // Starts fetching `url`; into `targetFile` when it is not empty, else into
    // memory. Only http and https are followed, redirects included.
    HttpTransfer(const QString& url, const QString& targetFile);
    explicit HttpTransfer(const TransferRequest& request);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Waits up to `ms` milliseconds for the end; true when it has ended.
    bool waitFor(int ms);
    // Asks the worker to stop; the partial file is removed.
    void cancel() { counters_.cancelled = true; }
    // The bytes moved so far and the bytes expected (0 while not known).
    qint64 bytesDone() const { return counters_.done; }
    qint64 bytesTotal() const { return counters_.total; }

    // Shared with the worker: the stop request and how far it has come.
    struct Counters {
        std::atomic<bool> cancelled{false};
        std::atomic<qint64> done{0}, total{0};
    };
    // The outcome, once waitFor has said the transfer ended.
    const HttpResult& result() const { return result_; }

  private:
    void run(TransferRequest request);

    HttpResult result_;
    Counters counters_;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::thread worker_;
};

}  // namespace vel
