/*
 * Runs the job progress declared in the header: the maker installed through setProgressWindowMaker
 * is shared by every job, and each JobProgress asks it for a window at most once, then throttles
 * events and watches for stops on each step.
 */
#include "statements/progress_window.h"

#include "core/engine.h"

namespace vel {

namespace {

ProgressWindowMaker& maker() {
    static ProgressWindowMaker m;
    return m;
}

constexpr qint64 kDelayMs = 1000;
constexpr qint64 kEventStepMs = 50;

}  // namespace

void setProgressWindowMaker(ProgressWindowMaker m) {
    maker() = std::move(m);
}

JobProgress::JobProgress(Engine& e, const QString& title, bool hidden, bool atOnce)
    : e_(e), title_(title), hidden_(hidden), atOnce_(atOnce) {
    started_.start();
    lastEvents_.start();
}

JobProgress::~JobProgress() = default;

bool JobProgress::step(qint64 done, qint64 total) {
    if (stopped_) return false;
    // An at-once job still waiting for its window skips the 50 ms throttle, so its first step
    // creates the window.
    if (lastEvents_.elapsed() < kEventStepMs && !(atOnce_ && !window_ && !hidden_)) return true;
    lastEvents_.restart();
    if (!window_ && !hidden_ && maker() && (atOnce_ || started_.elapsed() >= kDelayMs)) {
        window_ = maker()(e_, title_);
        hidden_ = !window_;  // no window in this run: do not ask again
    }
    if (window_) window_->setProgress(done, total);
    e_.processEvents();
    // Once set, stopped_ makes every later step return false at the top.
    stopped_ = e_.stopRequested || (window_ && window_->cancelled());
    return !stopped_;
}

}  // namespace vel
