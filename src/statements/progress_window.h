// The progress window of long archive jobs and transfers. The statements
// see it through this small interface; the window layer installs the maker
// (none in console mode, where no window is shown).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

namespace vel {

class Engine;

class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    // How far the job has come; a total of 0 means it is not known.
    virtual void setProgress(qint64 done, qint64 total) = 0;
    // True once the user asked to stop the job.
    virtual bool cancelled() const = 0;
};

// Makes the window for a job of the given title, or nothing when the run
// shows no windows.
using ProgressWindowMaker =
    std::function<std::unique_ptr<ProgressWindow>(Engine&, const QString& title)>;
void setProgressWindowMaker(ProgressWindowMaker maker);

// Follows one job: lets window events run while it works, shows the window
// once the job has lasted a second (at once when asked, never when hidden),
// and tells the job when to stop.
class JobProgress {
  public:
    JobProgress(Engine& e, const QString& title, bool hidden, bool atOnce);
    ~JobProgress();
    // Called from the job's loops with what is done so far; runs events at
    // most every 50 ms. False when the job must stop: Cancel in the window,
    // or a stop request of the run.
    bool step(qint64 done, qint64 total);
    // True when the job was stopped through the window or a stop request.
    bool stopped() const { return stopped_; }

  private:
    Engine& e_;
    QString title_;
    bool hidden_, atOnce_;
    bool stopped_ = false;
    QElapsedTimer started_, lastEvents_;
    std::unique_ptr<ProgressWindow> window_;
};

}  // namespace vel
