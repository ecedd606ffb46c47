// The find and replace dialog of the selection window: a modeless dialog over
// the current window that finds and replaces text in a text box, and the same
// session driven from standard input in console mode.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "core/engine.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace vel {

class DialogConsole;

// Text operations on a single-line, multi-line or rich text box. Positions and
// lengths count as the box's "選択スタート" and "選択長さ" do.
class TextBoxEditor {
  public:
    static bool isTextBox(QObject* box);
    explicit TextBoxEditor(QObject* box);

    bool alive() const { return !box_.isNull(); }
    // Line ends as the box keeps them (a multi-line box has LF only).
    QString boxForm(const QString& text) const;
    QString text() const;
    int selectionStart() const;
    int selectionLength() const;
    QString selectedText() const;
    void select(int start, int length);
    void replaceSelection(const QString& text);
    // Replaces the whole text in one edit (one update of the box).
    void setText(const QString& text);

  private:
    QPointer<QObject> box_;
    QLineEdit* line() const;
    QPlainTextEdit* plain() const;
    QTextEdit* rich() const;
};

enum class FindRequest { FindNext, ReplaceNext, ReplaceAll };

// The requests of one find or replace session on one box.
class FindReplaceSession {
  public:
    FindReplaceSession(Engine& e, QObject* box) : engine_(e), box_(box) {}
    QString findText, replacement;
    bool matchCase = false;

    void perform(FindRequest request);

  private:
    // Selects the next occurrence after the selection; tells the user when
    // there is none.
    void findNext();
    void replaceAll();
    Qt::CaseSensitivity sensitivity() const {
        return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }
    Engine& engine_;
    TextBoxEditor box_;
};

class FindReplaceDialog : public QDialog {
    Q_OBJECT
  public:
    FindReplaceDialog(QWidget* owner, bool replaceMode, const QString& findText,
                      const QString& replacement);
    QString findText() const;
    QString replacement() const;
    bool matchCase() const;

    QLineEdit* findEdit = nullptr;
    QLineEdit* replaceEdit = nullptr;
    QCheckBox* matchCaseBox = nullptr;
    QPushButton *findNextButton = nullptr, *replaceButton = nullptr, *replaceAllButton = nullptr,
                *cancelButton = nullptr;

  signals:
    void requested(vel::FindRequest request);

  private:
    void updateButtons();
};

// A find session on standard input; returns when it is closed.
void runConsoleFindSession(DialogConsole& c, FindReplaceSession& session, bool replaceMode);

}  // namespace vel
