// Starting other programs for scripts. A command line becomes a program and
// its arguments without any shell: double quotes group words, a backslash is
// an ordinary character, and ";", "|", "$" or ">" reach the program as text.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace vel {

enum class StartFailure { None, NotFound, NotProgram, Other };

struct ProgramCommand {
    QString program;  // the executable's absolute path
    QStringList arguments;
    StartFailure failure = StartFailure::None;
};

// Splits `commandLine`, replaces a Windows program name of our alias list by
// the first of its Linux candidates found in PATH, and finds the program: a
// name with "/" or "\" is a path from the current folder, a bare name is
// looked up in PATH. `failure` says why there is no program: NotFound for an
// empty line, an unknown name or a Windows program without a Linux
// counterpart; NotProgram for a folder or a file that is not executable.
ProgramCommand resolveCommand(const QString& commandLine);

// Velmora's own output goes out before a started program writes to the same
// terminal, so lines stay in the order they were written.
void flushOwnOutput();

struct StartedProgram {
    qint64 pid = 0;
    QString error;  // the system's message when it could not start
};

// Starts the program detached in the current folder, sharing Velmora's
// standard input, output and error.
StartedProgram startDetached(const ProgramCommand& command);

// A program started to be waited for. When the waiter gives up while the
// program still runs, the program goes on, and its process object deletes
// itself when it ends.
class WaitedProgram {
  public:
    explicit WaitedProgram(const ProgramCommand& command);
    ~WaitedProgram();
    WaitedProgram(const WaitedProgram&) = delete;
    WaitedProgram& operator=(const WaitedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    qint64 pid() const { return pid_; }
    const QString& error() const { return error_; }
    bool running() const;
    // The process object, for a wait that quits on its finished signal.
    QProcess* process() const { return process_; }

  private:
    QProcess* process_ = nullptr;
    qint64 pid_ = 0;
    QString error_;
};

}  // namespace vel
