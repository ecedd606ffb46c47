#include "startup/console_host.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "startup/stop_signals.h"

namespace vel {

namespace {

// Writes the text and a newline straight to the descriptor (no buffer that
// could hide a failure); false with errno set when the system refused it.
bool writeUtf8(int fd, const QString& text) {
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    const QByteArray bytes = (t + u'\n').toUtf8();
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

QList<int> buttonsOfStyle(int style) {
    switch (style & 7) {
        case 1:
            return {kOk, kCancel};
        case 2:
            return {kAbort, kRetry, kIgnore};
        case 3:
            return {kYes, kNo, kCancel};
        case 4:
            return {kYes, kNo};
        case 5:
            return {kRetry, kCancel};
        default:
            return {kOk};
    }
}

int buttonOfAnswer(const QString& raw, const QList<int>& buttons) {
    const QString answer = trimBlanks(raw);
    static const QHash<QString, int> words = {
        {QStringLiteral("ok"), kOk},         {QStringLiteral("キャンセル"), kCancel},
        {QStringLiteral("cancel"), kCancel}, {QStringLiteral("中止"), kAbort},
        {QStringLiteral("再試行"), kRetry},  {QStringLiteral("無視"), kIgnore},
        {QStringLiteral("はい"), kYes},      {QStringLiteral("yes"), kYes},
        {QStringLiteral("いいえ"), kNo},     {QStringLiteral("no"), kNo}};
    int code = words.value(asciiHalfWidth(answer).toLower(), 0);
    if (code == 0) {
        bool ok = false;
        code = asciiHalfWidth(answer).toInt(&ok);
        if (!ok) code = 0;
    }
    return buttons.contains(code) ? code : 0;
}

bool ConsoleHost::readLine(QString* line) {
    // Read through stdio rather than the C++ streams, whose set-up would cost
    // every run, not only the runs that ask for input.
    char* raw = nullptr;
    std::size_t capacity = 0;
    const ssize_t read = ::getline(&raw, &capacity, stdin);
    const std::unique_ptr<char, decltype(&std::free)> buffer(raw, &std::free);
    if (read < 0) {
        // A signal ends the wait for input as well: stop before the next statement.
        if (signals_) signals_->check();
        return false;
    }
    qsizetype size = read;
    if (size > 0 && raw[size - 1] == '\n') --size;
    if (size > 0 && raw[size - 1] == '\r') --size;
    *line = QString::fromUtf8(raw, size);
    return true;
}

void ConsoleHost::writeOutput(const QString& text) {
    if (outputFailed_) return;
    if (writeUtf8(STDOUT_FILENO, text)) return;
    const QString reason = QString::fromLocal8Bit(strerror(errno));
    outputFailed_ = true;
    writeUtf8(
        STDERR_FILENO,
        QStringLiteral("velmora: 標準出力に書き込めません（%1）。実行を止めます。").arg(reason));
    if (engine_) engine_->stopRequested = true;
}

int ConsoleHost::messageBox(const QString& text, const QString&, int style) {
    writeOutput(text);
    const QList<int> buttons = buttonsOfStyle(style);
    if (buttons.size() == 1) return buttons.front();
    QString line;
    while (readLine(&line)) {
        if (int code = buttonOfAnswer(line, buttons)) return code;
        writeUtf8(STDERR_FILENO, QStringLiteral("？"));
    }
    // End of input picks the default button: the first unless the style names
    // the second (0x100) or third (0x200).
    return buttons.value((style >> 8) & 3, buttons.front());
}

int ConsoleHost::errorBox(const QString& text, const QString&, int) {
    writeUtf8(STDERR_FILENO, text);
    return kOk;
}

bool ConsoleHost::inputBox(const QString& prompt, const QString&, const QString&, QString* answer) {
    writeUtf8(STDERR_FILENO, prompt);
    return readLine(answer);
}

void ConsoleHost::note(const QString& text) {
    writeUtf8(STDERR_FILENO, text);
}

void ConsoleHost::say(const QString& text) {
    writeOutput(text);
}

void ConsoleHost::processEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (signals_) signals_->check();
}

}  // namespace vel
