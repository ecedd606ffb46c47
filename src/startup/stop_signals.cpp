#include "startup/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace vel {

namespace {

// Written by the signal handler, read on the main thread: only what a handler
// may touch safely.
volatile sig_atomic_t gSignal = 0;
int gWakePipe[2] = {-1, -1};

// Async-signal-safe: records the first signal and wakes the event loop through
// the pipe; a second signal ends the process without any clean-up.
extern "C" void onStopSignal(int sig) {
    if (gSignal != 0) _exit(128 + sig);
    gSignal = sig;
    const int saved = errno;
    const char byte = 1;
    if (gWakePipe[1] >= 0) {
        const ssize_t written = write(gWakePipe[1], &byte, 1);
        (void)written;  // a full pipe already holds a wake-up
    }
    errno = saved;
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a read of standard input that waits for an answer returns
    // early, so the run reaches its next statement.
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

StopSignals::StopSignals(Engine& engine) : engine_(engine) {
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) == 0) watch();
    install(SIGINT, onStopSignal);
    install(SIGTERM, onStopSignal);
}

void StopSignals::watch() {
    if (notifier_ || gWakePipe[0] < 0) return;
    notifier_ = new QSocketNotifier(gWakePipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
        }
        check();
    });
    // A signal that came while nothing watched.
    check();
}

void StopSignals::stopWatching() {
    delete notifier_;
    notifier_ = nullptr;
}

StopSignals::~StopSignals() {
    install(SIGINT, SIG_DFL);
    install(SIGTERM, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : gWakePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

bool StopSignals::check() {
    if (gSignal == 0) return false;
    engine_.stopRequested = true;
    return true;
}

int StopSignals::exitStatus() const {
    return gSignal == 0 ? 0 : 128 + gSignal;
}

}  // namespace vel
