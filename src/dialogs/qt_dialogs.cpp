// The selection window's dialogs on a desktop: Qt's own widget dialogs, the
// same on every desktop (never the platform's native ones), so that tests can
// drive them and their texts follow Qt's translations.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>

#include "dialogs/dialog_requests.h"
#include "objects/objects.h"

namespace vel {

namespace {

// The file dialog with the one question Qt's has not: whether to accept a
// file that does not exist yet.
class FileDialog : public QFileDialog {
  public:
    FileDialog(QWidget* owner, bool askBeforeCreating)
        : QFileDialog(owner), askBeforeCreating_(askBeforeCreating) {}

    void accept() override {
        if (askBeforeCreating_) {
            // Each selected path that does not exist is asked about in turn. Any answer but Yes
            // keeps the dialog open with its selection.
            for (const QString& path : selectedFiles()) {
                if (QFileInfo::exists(path)) continue;
                const auto answer = QMessageBox::question(
                    this, windowTitle(), path + QStringLiteral("は存在しません。作成しますか？"));
                if (answer != QMessageBox::Yes) return;
            }
        }
        QFileDialog::accept();
    }

  private:
    bool askBeforeCreating_;
};

}  // namespace

bool qtAskFile(QWidget* owner, const FileRequest& r, QStringList* chosen) {
    // The question is asked only when the request allows creating a file and does not require an
    // existing one.
    FileDialog d(owner, r.createPrompt && !r.mustExist);
    d.setOption(QFileDialog::DontUseNativeDialog);
    // Qt's own overwrite question is off unless the request asks for one.
    d.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // multi takes precedence over mustExist, and multiple selection accepts only existing files.
    d.setFileMode(r.multi       ? QFileDialog::ExistingFiles
                  : r.mustExist ? QFileDialog::ExistingFile
                                : QFileDialog::AnyFile);
    if (!r.title.isEmpty()) d.setWindowTitle(r.title);
    QStringList filters;
    for (const NameFilter& f : nameFilters(r.filter)) filters << qtNameFilter(f);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // The request's first filter is the one selected at start.
        d.selectNameFilter(filters.front());
    }
    d.setDirectory(r.folder);
    if (!r.initialName.isEmpty()) {
        QString name = r.initialName;
        // Backslashes become slashes so Qt reads the name as a path.
        name.replace(u'\\', u'/');
        d.selectFile(name);
    }
    // On cancel, chosen is left as it was.
    if (d.exec() != QDialog::Accepted) return false;
    *chosen = d.selectedFiles();
    return true;
}

bool qtAskFolder(QWidget* owner, const QString& start, QString* chosen) {
    QFileDialog d(owner, QStringLiteral("フォルダを選択してください。"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setDirectory(start.isEmpty() ? QDir::currentPath() : start);
    // Acceptance with nothing selected also counts as a cancel.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    *chosen = d.selectedFiles().front();
    return true;
}

bool qtAskColour(QWidget* owner, ColourRequest& r, qint32* colour) {
    // The request's sixteen custom colours go into QColorDialog's shared slots before showing.
    // They are copied back afterwards, even on cancel, so edits to them are kept.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, qtColour(r.custom[i]));
    QColorDialog d(qtColour(r.initial), owner);
    d.setOption(QColorDialog::DontUseNativeDialog);
    const bool accepted = d.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) r.custom[i] = velColour(QColorDialog::customColor(i));
    if (accepted) *colour = velColour(d.selectedColor());
    return accepted;
}

bool qtAskFont(QWidget* owner, const FontRequest& r, QFont* font) {
    QFontDialog d(r.start, owner);
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (r.monospacedOnly) options |= QFontDialog::MonospacedFonts;
    if (r.scalableOnly) options |= QFontDialog::ScalableFonts;
    d.setOptions(options);
    d.setCurrentFont(r.start);
    if (d.exec() != QDialog::Accepted) return false;
    *font = d.selectedFont();
    return true;
}

bool qtAskPageSetup(QWidget* owner, QPrinter& printer) {
    QPageSetupDialog d(&printer, owner);
    // The dialog edits the printer's page settings directly; the result only tells whether they
    // were accepted.
    return d.exec() == QDialog::Accepted;
}

}  // namespace vel
