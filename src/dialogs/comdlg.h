// The selection window: the one dialog object of an engine. Scripts set its
// members through properties, open a dialog with "選択" and read the answer
// back from the same members. On a desktop the dialogs are Qt's own widget
// dialogs; in console mode they read their answers from standard input.
#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "core/engine.h"

class QPrinter;
class QWidget;

namespace vel {

class FindReplaceSession;

// Flag values of the dialogs that this layer acts on.
namespace comdlg {
constexpr qint32 kColourInitial = 1;       // start the colour dialog at Color
constexpr qint32 kOverwritePrompt = 2;     // ask before overwriting a file
constexpr qint32 kMultiSelect = 512;       // several files
constexpr qint32 kPathMustExist = 2048;    // the folder must exist
constexpr qint32 kFileMustExist = 4096;    // the file must exist
constexpr qint32 kCreatePrompt = 8192;     // ask before accepting a new file
constexpr qint32 kFixedPitchOnly = 16384;  // font dialog: monospaced faces
constexpr qint32 kScalableOnly = 131072;   // font dialog: scalable faces
constexpr qint32 kTrueTypeOnly = 262144;   // font dialog: read as scalable
constexpr qint32 kFindFlags = 81920;       // find dialog: no direction, no whole word
}  // namespace comdlg

class QuComdlg : public QObject {
    Q_OBJECT
  public:
    explicit QuComdlg(Engine& engine, QObject* parent = nullptr);
    ~QuComdlg() override;

    // The engine's selection window (made on first use), or null when the
    // engine has no Qt object layer.
    static QuComdlg* of(Engine& e);

    // ---- members
    QString FileName;
    QString DialogTitle;
    qint32 Flags = 0;
    bool Cancel = false;
    QString Color = QStringLiteral("0");
    QString FontName;
    qint16 FontSize = 0;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethrough = false;
    std::array<qint32, 17> CustColors;

    // The filter as scripts read it ("|" between parts); stored with NULs.
    QString filter() const;
    void setFilter(const QString& text);
    // The margins of the last accepted page setup, in millimetres.
    QMarginsF margins() const { return margins_; }
    // The engine's current printer (CUPS's default one, or an unnamed one).
    QPrinter& printer();

    // ---- dialogs (owner: the window the dialog stands over, or null)
    QString ShowOpen(QWidget* owner, const QString& filter = QString(),
                     const QString& folder = QString());
    QString ShowSave(QWidget* owner, const QString& filter = QString(),
                     const QString& folder = QString());
    QString ShowColor(QWidget* owner);
    QString ShowFont(QWidget* owner);
    QString ShowDir(QWidget* owner, const QString& folder);
    bool ShowPrintPage(QWidget* owner, qint32 flags);
    // Opens the find (replaceMode false) or replace dialog on a text box and
    // returns when it has been closed; false when `box` is no text box.
    Q_INVOKABLE bool ShowFind(QObject* box, const QString& findText, bool replaceMode,
                              const QString& replacement);

    // ---- the property layer's side
    std::optional<QString> getProperty(const QString& word);
    // True when `word` is a property that scripts may set.
    static bool canSet(const QString& word);
    bool setProperty(const QString& word, const QString& raw, const QString& evaluated,
                     double number);

  private:
    QString askForFile(QWidget* owner, bool save, const QString& filter, const QString& folder,
                       bool mustExist);
    // False when no dialog can be shown (no widget application).
    bool canShow() const;
    void runFindDialog(FindReplaceSession& session, bool replaceMode);

    Engine& engine_;
    QString filter_;  // NUL-separated
    QMarginsF margins_;
    std::unique_ptr<QPrinter> printer_;
    bool findOpen_ = false;
};

}  // namespace vel
