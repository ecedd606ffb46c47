/*
 * Wraps the three Qt text widget kinds in TextBoxEditor so that FindReplaceSession can find and
 * replace in any of them using one set of positions. Requests reach a session in one of two ways.
 * In a dialog, FindReplaceDialog's buttons are relayed by QuComdlg::runFindDialog, which first
 * copies the dialog's fields into the session. In a console, they come from typed answers in
 * runConsoleFindSession. ShowFind keeps findOpen_ set while a session runs, and blocks until the
 * dialog closes or the engine asks to stop. The box is watched through a QPointer, so once it is
 * deleted perform does nothing.
 */
#include "dialogs/find_replace.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/comdlg.h"
#include "dialogs/dialog_console.h"

namespace vel {

// ---------------------------------------------------------------- text boxes

bool TextBoxEditor::isTextBox(QObject* box) {
    // qobject_cast yields null for any other class, so every other object, null included, is
    // refused.
    return qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box) ||
           qobject_cast<QTextEdit*>(box);
}

// Once the widget is deleted, the QPointer turns null, line, plain and rich all return null, and
// every operation falls to its empty branch.
TextBoxEditor::TextBoxEditor(QObject* box) : box_(box) {}

QLineEdit* TextBoxEditor::line() const {
    return qobject_cast<QLineEdit*>(box_.data());
}
QPlainTextEdit* TextBoxEditor::plain() const {
    return qobject_cast<QPlainTextEdit*>(box_.data());
}
QTextEdit* TextBoxEditor::rich() const {
    return qobject_cast<QTextEdit*>(box_.data());
}

QString TextBoxEditor::boxForm(const QString& text) const {
    // A line edit has no line breaks, so its text passes unchanged. Elsewhere each kCrLf becomes
    // one LF: "a", kCrLf, "b" becomes three characters, matching the positions the document
    // counts.
    if (line()) return text;
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    return t;
}

QString TextBoxEditor::text() const {
    if (QLineEdit* l = line()) return l->text();
    if (QPlainTextEdit* p = plain()) return p->document()->toPlainText();
    if (QTextEdit* r = rich()) return r->document()->toPlainText();
    return QString();
}

// The cursor of a multi-line or rich box; null cursor for a line edit.
static QTextCursor cursorOf(QPlainTextEdit* p, QTextEdit* r) {
    if (p) return p->textCursor();
    if (r) return r->textCursor();
    return QTextCursor();
}

int TextBoxEditor::selectionStart() const {
    if (QLineEdit* l = line())
        return l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
    return cursorOf(plain(), rich()).selectionStart();
}

int TextBoxEditor::selectionLength() const {
    if (QLineEdit* l = line()) return static_cast<int>(l->selectedText().size());
    const QTextCursor c = cursorOf(plain(), rich());
    return c.selectionEnd() - c.selectionStart();
}

QString TextBoxEditor::selectedText() const {
    if (QLineEdit* l = line()) return l->selectedText();
    QString s = cursorOf(plain(), rich()).selectedText();
    // QTextCursor::selectedText marks paragraph breaks with U+2029. Turning them into LF lets a
    // multi-line selection compare equal to boxForm of the search text.
    s.replace(QChar(0x2029), u'\n');
    return s;
}

void TextBoxEditor::select(int start, int length) {
    const int size = static_cast<int>(text().size());
    // Clamping keeps the range inside the text: with a size of 10, start 12 and length 5 become
    // start 10 and length 0, a bare caret at the end.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (QLineEdit* l = line()) {
        if (length > 0)
            l->setSelection(start, length);
        else
            l->setCursorPosition(start);
        return;
    }
    QTextCursor c = cursorOf(plain(), rich());
    if (c.isNull()) return;
    c.setPosition(start);
    // The anchor stays at start and the position moves to the end, so the caret ends after the
    // selection.
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so the moved cursor must be set back before the box shows it.
    if (QPlainTextEdit* p = plain()) p->setTextCursor(c);
    if (QTextEdit* r = rich()) r->setTextCursor(c);
}

void TextBoxEditor::replaceSelection(const QString& text) {
    if (QLineEdit* l = line()) {
        l->insert(text);
        return;
    }
    QTextCursor c = cursorOf(plain(), rich());
    if (c.isNull()) return;
    // insertText replaces the selection and leaves the cursor just after the new text, which is
    // where findNext resumes after a replace-next.
    c.insertText(text);
    if (QPlainTextEdit* p = plain()) p->setTextCursor(c);
    if (QTextEdit* r = rich()) r->setTextCursor(c);
}

void TextBoxEditor::setText(const QString& text) {
    if (QLineEdit* l = line()) {
        l->setText(text);
        return;
    }
    QTextDocument* doc = plain() ? plain()->document() : rich() ? rich()->document() : nullptr;
    if (!doc) return;
    // One edit of the whole document: a single undo step, a single layout.
    QTextCursor c(doc);
    c.beginEditBlock();
    // The edit goes through a cursor on the document, not the widget's own cursor, which is why
    // replaceAll reselects afterwards.
    c.select(QTextCursor::Document);
    c.insertText(text);
    c.endEditBlock();
}

// ---------------------------------------------------------------- requests

void FindReplaceSession::perform(FindRequest request) {
    if (!box_.alive()) return;
    switch (request) {
        case FindRequest::ReplaceNext: {
            // Only a selection that is the search text is replaced; anything
            // else the user selected stays as it is.
            const QString selected = box_.selectedText();
            const QString find = box_.boxForm(findText);
            // Example: in "aXa" with the first "a" selected, find "a" and replacement "bb" give
            // "bbXa" with the caret at 2; findNext then selects the "a" at 3. An empty search text
            // never matches.
            if (!find.isEmpty() && selected.compare(find, sensitivity()) == 0)
                box_.replaceSelection(box_.boxForm(replacement));
            // Runs whether or not a replacement happened, so a non-matching selection just moves
            // on to the next occurrence.
            findNext();
            break;
        }
        case FindRequest::ReplaceAll:
            replaceAll();
            break;
        case FindRequest::FindNext:
            findNext();
            break;
    }
}

void FindReplaceSession::findNext() {
    const QString find = box_.boxForm(findText);
    // The search begins at the end of the current selection, so repeated calls step through
    // occurrences; it does not wrap to the start.
    const int from = box_.selectionStart() + box_.selectionLength();
    const qsizetype at = find.isEmpty() ? -1 : box_.text().indexOf(find, from, sensitivity());
    if (at >= 0) {
        box_.select(static_cast<int>(at), static_cast<int>(find.size()));
        return;
    }
    engine_.ui().messageBox(QStringLiteral("すべて検索しました"), QStringLiteral("検索"),
                            kStyleInfo);
}

// Replaces every occurrence in one pass over the text and one update of the
// box; the selection start stays where it was.
void FindReplaceSession::replaceAll() {
    const QString find = box_.boxForm(findText);
    if (find.isEmpty()) return;
    const QString with = box_.boxForm(replacement);
    const QString text = box_.text();
    const int start = box_.selectionStart();
    QString result;
    qsizetype from = 0, at = 0;
    bool replaced = false;
    // Matches are taken left to right without overlapping: in "aaa" the search "aa" is replaced
    // once and the last "a" is kept.
    while ((at = text.indexOf(find, from, sensitivity())) >= 0) {
        if (!replaced) result.reserve(text.size());
        result += QStringView(text).mid(from, at - from);
        result += with;
        from = at + find.size();
        replaced = true;
    }
    // With no match the box is left untouched, so no undo step or redraw happens.
    if (!replaced) return;
    result += QStringView(text).mid(from);
    box_.setText(result);
    // The caret returns to the old selection start; select clamps it if the text has become
    // shorter.
    box_.select(start, 0);
}

// ---------------------------------------------------------------- the dialog

FindReplaceDialog::FindReplaceDialog(QWidget* owner, bool replaceMode, const QString& findText,
                                     const QString& replacement)
    : QDialog(owner) {
    setObjectName(QStringLiteral("velFindDialog"));
    setWindowTitle(replaceMode ? QStringLiteral("置換") : QStringLiteral("検索"));
    auto* grid = new QGridLayout(this);
    findEdit = new QLineEdit(findText, this);
    grid->addWidget(new QLabel(QStringLiteral("検索する文字列"), this), 0, 0);
    grid->addWidget(findEdit, 0, 1);
    // The replace field and its two buttons exist only in replace mode. Otherwise those pointers
    // stay null, which replacement and updateButtons check.
    if (replaceMode) {
        replaceEdit = new QLineEdit(replacement, this);
        grid->addWidget(new QLabel(QStringLiteral("置換後の文字列"), this), 1, 0);
        grid->addWidget(replaceEdit, 1, 1);
    }
    matchCaseBox = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this);
    grid->addWidget(matchCaseBox, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const QString& text, std::optional<FindRequest> request) {
        auto* b = new QPushButton(text, this);
        // Auto-default is off on every button and Find Next is made the default, so Enter in a
        // field triggers Find Next.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (request)
            connect(b, &QPushButton::clicked, this, [this, r = *request] { emit requested(r); });
        return b;
    };
    findNextButton = addButton(QStringLiteral("次を検索"), FindRequest::FindNext);
    findNextButton->setDefault(true);
    if (replaceMode) {
        replaceButton = addButton(QStringLiteral("置換して次に"), FindRequest::ReplaceNext);
        replaceAllButton = addButton(QStringLiteral("すべて置換"), FindRequest::ReplaceAll);
    }
    cancelButton = addButton(QStringLiteral("キャンセル"), std::nullopt);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    connect(findEdit, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    // Called once here so the buttons match the initial search text, which may be empty.
    updateButtons();
}

QString FindReplaceDialog::findText() const {
    return findEdit->text();
}
QString FindReplaceDialog::replacement() const {
    return replaceEdit ? replaceEdit->text() : QString();
}
bool FindReplaceDialog::matchCase() const {
    return matchCaseBox->isChecked();
}

void FindReplaceDialog::updateButtons() {
    // Only the find text matters; an empty replacement is allowed, and Cancel is never disabled.
    const bool any = !findEdit->text().isEmpty();
    for (QPushButton* b : {findNextButton, replaceButton, replaceAllButton})
        if (b) b->setEnabled(any);
}

// ---------------------------------------------------------------- the session

void runConsoleFindSession(DialogConsole& c, FindReplaceSession& session, bool replaceMode) {
    c.note(replaceMode ? QStringLiteral("置換") : QStringLiteral("検索"));
    QString line;
    // A failed read, an empty answer or the cancel label ends the session. Replace answers count
    // only in replace mode, and any unknown answer gets a question-mark note.
    while (c.readAnswer(&line)) {
        const QString request = trimBlanks(line);
        if (request.isEmpty() || request == QStringLiteral("キャンセル")) return;
        if (request == QStringLiteral("次を検索"))
            session.perform(FindRequest::FindNext);
        else if (replaceMode && request == QStringLiteral("置換して次に"))
            session.perform(FindRequest::ReplaceNext);
        else if (replaceMode && request == QStringLiteral("すべて置換"))
            session.perform(FindRequest::ReplaceAll);
        else if (request == QStringLiteral("大文字と小文字を区別する"))
            session.matchCase = !session.matchCase;
        else
            c.note(QStringLiteral("？"));
    }
}

bool QuComdlg::ShowFind(QObject* box, const QString& findText, bool replaceMode,
                        const QString& replacement) {
    // Returns false only for a non-text box. It returns true even when nothing is shown, because
    // there is neither a console nor a way to show a dialog.
    if (!TextBoxEditor::isTextBox(box)) return false;
    // One session at a time: a second request while one is open is ignored.
    if (findOpen_) return true;
    // Set before anything runs, so a ShowFind reached from inside the dialog's event loop returns
    // at once.
    findOpen_ = true;
    FindReplaceSession session(engine_, box);
    session.findText = findText;
    session.replacement = replacement;
    if (DialogConsole* c = dialogConsoleOf(engine_))
        runConsoleFindSession(*c, session, replaceMode);
    else if (canShow())
        runFindDialog(session, replaceMode);
    findOpen_ = false;
    return true;
}

// Shows the dialog over the current window and lets events run until it is
// closed (or the script is stopped).
void QuComdlg::runFindDialog(FindReplaceSession& session, bool replaceMode) {
    // If the current window is not a widget, the cast yields null and the dialog has no owner.
    auto* owner = qobject_cast<QWidget*>(engine_.objects().currentWindow());
    QPointer<FindReplaceDialog> d =
        new FindReplaceDialog(owner, replaceMode, session.findText, session.replacement);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The fields are copied before every request, so edits made between presses take effect.
    // Capturing session by reference holds because this function blocks until the loop ends.
    connect(d, &FindReplaceDialog::requested, this, [&session, d](FindRequest r) {
        session.findText = d->findText();
        session.replacement = d->replacement();
        session.matchCase = d->matchCase();
        session.perform(r);
    });
    QEventLoop loop;
    connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
    // finished covers Cancel and the close button; destroyed covers deletion by any other path.
    connect(d, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer stopWatch;
    // Every 100 ms, if the engine's stop flag is set, the dialog is rejected, which ends the loop
    // through finished.
    connect(&stopWatch, &QTimer::timeout, &loop, [this, d] {
        if (engine_.stopRequested && d) d->reject();
    });
    stopWatch.start(100);
    d->show();
    loop.exec();
    // The QPointer is null once WA_DeleteOnClose has deleted the dialog; otherwise closing here
    // also deletes it.
    if (d) d->close();
}

}  // namespace vel
