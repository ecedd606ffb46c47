#include "platform/programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace vel {

namespace {

// The Windows programs scripts name, each with its Linux candidates in order
// of preference (resources/program-aliases-linux.txt).
const QHash<QString, QStringList>& aliasTable() {
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        QFile f(QStringLiteral(":/vocabulary/program-aliases-linux.txt"));
        if (!f.open(QIODevice::ReadOnly)) return t;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0) continue;
            t.insert(line.left(eq).toLower(), line.mid(eq + 1).split(u',', Qt::SkipEmptyParts));
        }
        return t;
    }();
    return table;
}

// Replaces a Windows program name (any case) in words[0] by its first
// installed Linux candidate; false when it is one without any.
bool applyAlias(QStringList& words) {
    const auto it = aliasTable().constFind(words.first().toLower());
    if (it == aliasTable().constEnd()) return true;
    const bool isExplorer =
        words.first().compare(QStringLiteral("explorer.exe"), Qt::CaseInsensitive) == 0;
    for (const QString& candidate : *it) {
        if (QStandardPaths::findExecutable(candidate).isEmpty()) continue;
        words.first() = candidate;
        // The file manager opens the folder it is given, else the current one.
        if (isExplorer && words.size() == 1) words << QDir::currentPath();
        return true;
    }
    return false;
}

// A file named `name` in a PATH folder that cannot be run.
bool inPathButNotExecutable(const QString& name) {
    const QStringList folders =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QFileInfo f(QDir(folder).filePath(name));
        if (f.exists()) return true;
    }
    return false;
}

// The executable a program word names, or the reason there is none.
StartFailure findProgram(const QString& word, QString* path) {
    if (word.contains(u'/') || word.contains(u'\\')) {
        QString p = word;
        p.replace(u'\\', u'/');
        const QFileInfo f(QDir::current().absoluteFilePath(p));
        if (!f.exists()) return StartFailure::NotFound;
        if (f.isDir() || !f.isExecutable()) return StartFailure::NotProgram;
        *path = f.absoluteFilePath();
        return StartFailure::None;
    }
    *path = QStandardPaths::findExecutable(word);
    if (!path->isEmpty()) return StartFailure::None;
    return inPathButNotExecutable(word) ? StartFailure::NotProgram : StartFailure::NotFound;
}

void prepare(QProcess& p, const ProgramCommand& command) {
    p.setProgram(command.program);
    p.setArguments(command.arguments);
    p.setWorkingDirectory(QDir::currentPath());
}

}  // namespace

ProgramCommand resolveCommand(const QString& commandLine) {
    ProgramCommand c;
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty() || words.first().isEmpty() || !applyAlias(words)) {
        c.failure = StartFailure::NotFound;
        return c;
    }
    c.failure = findProgram(words.first(), &c.program);
    c.arguments = words.mid(1);
    return c;
}

void flushOwnOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
}

StartedProgram startDetached(const ProgramCommand& command) {
    StartedProgram r;
    QProcess p;
    prepare(p, command);
    flushOwnOutput();
    if (!p.startDetached(&r.pid)) {
        r.pid = 0;
        r.error = p.errorString();
    }
    return r;
}

WaitedProgram::WaitedProgram(const ProgramCommand& command) : process_(new QProcess) {
    prepare(*process_, command);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->setInputChannelMode(QProcess::ForwardedInputChannel);
    flushOwnOutput();
    process_->start();
    if (!process_->waitForStarted(-1)) {
        error_ = process_->errorString();
        return;
    }
    pid_ = process_->processId();
}

WaitedProgram::~WaitedProgram() {
    if (!running()) {
        delete process_;
        return;
    }
    // Deleting a running QProcess would kill the program; it ends on its own.
    QObject::connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
}

bool WaitedProgram::running() const {
    return process_->state() != QProcess::NotRunning;
}

}  // namespace vel
