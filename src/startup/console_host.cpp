#include "startup/console_host.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace vel {

namespace {

void writeUtf8(FILE* stream, const QString& text) {
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    const QByteArray bytes = (t + u'\n').toUtf8();
    fwrite(bytes.constData(), 1, bytes.size(), stream);
    fflush(stream);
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
    std::string s;
    if (!std::getline(std::cin, s)) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    *line = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return true;
}

int ConsoleHost::messageBox(const QString& text, const QString&, int style) {
    writeUtf8(stdout, text);
    const QList<int> buttons = buttonsOfStyle(style);
    if (buttons.size() == 1) return buttons.front();
    QString line;
    while (readLine(&line)) {
        if (int code = buttonOfAnswer(line, buttons)) return code;
        writeUtf8(stderr, QStringLiteral("？"));
    }
    // End of input picks the default button: the first unless the style names
    // the second (0x100) or third (0x200).
    return buttons.value((style >> 8) & 3, buttons.front());
}

int ConsoleHost::errorBox(const QString& text, const QString&, int) {
    writeUtf8(stderr, text);
    return kOk;
}

bool ConsoleHost::inputBox(const QString& prompt, const QString&, const QString&, QString* answer) {
    writeUtf8(stderr, prompt);
    return readLine(answer);
}

void ConsoleHost::note(const QString& text) {
    writeUtf8(stderr, text);
}

void ConsoleHost::say(const QString& text) {
    writeUtf8(stdout, text);
}

void ConsoleHost::processEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace vel
