// The run-time executable: chooses console or window mode, reads the command
// line and runs the script it names; the process ends when the script does.
#include <signal.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/engine.h"
#include "platform/settings_store.h"
#include "startup/command_line.h"
#include "startup/console_host.h"
#include "startup/handler_groups.h"
#include "startup/stop_signals.h"
#include "startup/window_session.h"

namespace {

bool displayAvailable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return qgetenv("QT_QPA_PLATFORM") != "offscreen" && qgetenv("QT_QPA_PLATFORM") != "minimal";
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Scripts recurse through the interpreter's own calls, so a deep recursion of
// procedures needs a deep native stack. The main thread's stack grows on
// demand up to the soft limit, and the kernel leaves at least 128 MiB free
// below it at start: raise the limit within that room, and tell the engine how
// far it may go, so that a runaway recursion is reported, never a crash.
std::size_t prepareStack() {
    constexpr rlim_t kRoom = 120ull * 1024 * 1024;
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return 8ull * 1024 * 1024;
    if (limit.rlim_cur == RLIM_INFINITY) return kRoom;
    if (limit.rlim_cur < kRoom) {
        const rlim_t wanted =
            (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kRoom) ? kRoom : limit.rlim_max;
        if (wanted > limit.rlim_cur) {
            struct rlimit raised = limit;
            raised.rlim_cur = wanted;
            if (setrlimit(RLIMIT_STACK, &raised) == 0) return wanted;
        }
        return limit.rlim_cur;
    }
    return kRoom;
}

// False when the text could not be written (a full disk, a closed pipe).
bool print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const size_t written = fwrite(bytes.constData(), 1, bytes.size(), stream);
    return fflush(stream) == 0 && written == static_cast<size_t>(bytes.size());
}

// --help and --version: status 1 when standard output refused the text.
int printToStdout(const QString& text) {
    if (print(stdout, text)) return 0;
    print(stderr, QStringLiteral("velmora: 標準出力に書き込めません（%1）\n")
                      .arg(QString::fromLocal8Bit(strerror(errno))));
    return 1;
}

// «velmora --setting NAME [VALUE]»: the configuration tool of the private store.
int settingTool(const vel::StartRequest& request) {
    vel::QuenSys store;
    if (!request.settingHasValue) {
        const QString v = store.getQSetting(request.settingName);
        if (!v.isEmpty()) print(stdout, v + u'\n');
        return 0;
    }
    if (store.setQSetting(request.settingName, request.settingValue)) return 0;
    print(stderr, QStringLiteral("velmora: cannot write %1\n").arg(store.path()));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit must fail with EFBIG and be reported,
    // not end the process.
    signal(SIGXFSZ, SIG_IGN);
    const std::size_t stack = prepareStack();
    // A closed pipe on standard output is a failed write to report, not a
    // silent end of the process.
    signal(SIGPIPE, SIG_IGN);
    // Read our arguments before Qt sees them: Qt removes options it knows.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const vel::StartRequest request = vel::parseArguments(args);
    if (!request.badOption.isEmpty()) {
        print(stderr, QStringLiteral("velmora: unknown option %1\n\n").arg(request.badOption) +
                          vel::usageText());
        return 2;
    }
    if (request.help) return printToStdout(vel::usageText());
    if (request.version)
        return printToStdout(QStringLiteral("Velmora %1\n").arg(vel::versionText()));
    if (request.setting) return settingTool(request);

    const bool console = request.console || !displayAvailable();
    // Windows still exist without a display, on the offscreen platform.
    if (!displayAvailable() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    // The browser's WebEngine plugin, loaded later, shares OpenGL contexts,
    // which must be asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    vel::WindowSession windows(qtArgc, argv);
    if (console) {
        windows.startWithoutWindows();
    } else if (QString problem; !windows.load(&problem)) {
        print(stderr, QStringLiteral("velmora: %1\n").arg(problem));
        return 2;
    }

    vel::Engine engine;
    engine.setStackLimit(stack);
    vel::installCoreHandlerGroups(engine);
    vel::ConsoleHost consoleHost;
    std::unique_ptr<vel::StopSignals> stopSignals;
    if (console) stopSignals = std::make_unique<vel::StopSignals>(engine);
    consoleHost.attach(&engine, stopSignals.get());
    // Declared after the engine: the objects go before it does.
    std::unique_ptr<vel::ObjectLayer> objects;
    if (console) {
        engine.setUiHost(&consoleHost);
        windows.offerTo(engine, objects, stopSignals.get());
    } else {
        engine.setUiHost(&windows.layer()->dialogHost());
        windows.layer()->installHandlers(engine);
        objects = windows.layer()->createObjectLayer(engine);
        engine.setObjectLayer(objects.get());
    }
    engine.commandLine = request.commandLine;

    QString file;
    if (!request.commandLine.isEmpty()) {
        file = vel::scriptFileOf(request.commandLine);
    } else if (console) {
        print(stderr, vel::usageText());
        return 2;
    } else {
        file = windows.layer()->chooseScript();
        if (file.isEmpty()) return 0;
    }
    // An untrusted run proves no access number, so the stored setting decides.
    const qint32 access = vel::Engine::accessNumberOfToday() ^ (request.untrusted ? 1 : 0);
    if (!engine.runFile(file, access, false)) return 2;
    if (stopSignals && stopSignals->exitStatus() != 0) return stopSignals->exitStatus();
    if (consoleHost.outputFailed()) return 1;
    return engine.errorsReported() ? 1 : 0;
}
