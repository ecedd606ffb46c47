/*
 * Shows job progress in a QProgressDialog that opens when constructed. Auto-close and auto-reset
 * are off, so it stays open until the ProgressWindow is destroyed. The range starts at 0 to 0, a
 * busy indicator, until setProgress gives a total. The registered maker returns no window when the
 * run uses a dialog console.
 */
#include "dialogs/progress_dialog.h"

#include <QProgressDialog>

#include "core/engine.h"
#include "dialogs/dialog_console.h"
#include "statements/progress_window.h"

namespace vel {

namespace {

class ProgressDialog : public ProgressWindow {
  public:
    explicit ProgressDialog(const QString& title)
        : dialog_(title, QStringLiteral("キャンセル"), 0, 0) {
        dialog_.setObjectName(QStringLiteral("velmoraProgress"));
        dialog_.setWindowTitle(title);
        dialog_.setMinimumDuration(0);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.show();
    }
    // Sizes are scaled to kilobytes so that files over 2 GB fit the dialog's int range.
    void setProgress(qint64 done, qint64 total) override {
        const int max = static_cast<int>(std::min<qint64>(total / 1024, INT_MAX));
        if (dialog_.maximum() != max) dialog_.setMaximum(max);
        // A total under 1024 bytes gives a maximum of 0, so the value is left alone and the bar
        // stays busy.
        if (max > 0) dialog_.setValue(static_cast<int>(std::min<qint64>(done / 1024, max)));
    }
    bool cancelled() const override { return dialog_.wasCanceled(); }

  private:
    QProgressDialog dialog_;
};

}  // namespace

void installProgressWindows() {
    setProgressWindowMaker([](Engine& e, const QString& title) -> std::unique_ptr<ProgressWindow> {
        if (dialogConsoleOf(e)) return nullptr;
        return std::make_unique<ProgressDialog>(title);
    });
}

}  // namespace vel
