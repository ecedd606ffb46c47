/*
 * Implements the engine's UiHost with modal Qt dialogs. A message style packs three choices: bits
 * 0x70 pick the icon, the low three bits pick the button set, and bits 8 and 9 pick the default
 * button. The button pressed is mapped back to its code, such as kOk or kNo.
 */
#include "dialogs/message_boxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vel {

namespace {

QMessageBox::Icon iconOfStyle(int style) {
    switch (style & 0x70) {
        case kStyleError:
            return QMessageBox::Critical;
        case kStyleQuestion:
            return QMessageBox::Question;
        case kStyleWarning:
            return QMessageBox::Warning;
        case kStyleInfo:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    int code;
    QMessageBox::StandardButton button;
};

QList<ButtonSpec> buttonsOfStyle(int style) {
    // Values 0, 6 and 7 fall to the default, a single OK button.
    switch (style & 7) {
        case 1:
            return {{kOk, QMessageBox::Ok}, {kCancel, QMessageBox::Cancel}};
        case 2:
            return {{kAbort, QMessageBox::Abort},
                    {kRetry, QMessageBox::Retry},
                    {kIgnore, QMessageBox::Ignore}};
        case 3:
            return {
                {kYes, QMessageBox::Yes}, {kNo, QMessageBox::No}, {kCancel, QMessageBox::Cancel}};
        case 4:
            return {{kYes, QMessageBox::Yes}, {kNo, QMessageBox::No}};
        case 5:
            return {{kRetry, QMessageBox::Retry}, {kCancel, QMessageBox::Cancel}};
        default:
            return {{kOk, QMessageBox::Ok}};
    }
}

}  // namespace

int QtDialogHost::messageBox(const QString& text, const QString& title, int style) {
    QMessageBox box(iconOfStyle(style), title, text);
    const QList<ButtonSpec> buttons = buttonsOfStyle(style);
    QMessageBox::StandardButtons set;
    for (const auto& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    // The style may name the second (0x100) or third (0x200) button as default.
    box.setDefaultButton(buttons.value((style >> 8) & 3, buttons.front()).button);
    const int chosen = box.exec();
    for (const auto& b : buttons)
        if (b.button == chosen) return b.code;
    // Closing the box counts as its cancelling button, or its only one.
    for (const auto& b : buttons)
        if (b.code == kCancel || b.code == kNo) return b.code;
    return buttons.front().code;
}

int QtDialogHost::errorBox(const QString& text, const QString& title, int style) {
    return messageBox(text, title, style);
}

bool QtDialogHost::inputBox(const QString& prompt, const QString& title, const QString& initial,
                            QString* answer) {
    bool ok = false;
    *answer = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, initial, &ok);
    // A cancelled input leaves the answer empty rather than holding the initial text.
    if (!ok) answer->clear();
    return ok;
}

void QtDialogHost::processEvents() {
    QApplication::processEvents();
}

void QtDialogHost::setApplicationTitle(const QString& title) {
    QApplication::setApplicationDisplayName(title);
}

}  // namespace vel
