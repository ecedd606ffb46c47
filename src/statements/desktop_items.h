// What the data statements and system items need from the window system: the
// current window's background, the application-wide mouse pointer, list-box
// selection and undo in text boxes. The Qt layer installs an implementation;
// without one (a core without windows) these requests change nothing.
#pragma once

#include <QString>

class QObject;

namespace vel {

class Engine;

class DesktopItems {
  public:
    enum class Kind { ListBox, TextBox, Other };

    virtual ~DesktopItems() = default;
    virtual Kind kindOf(QObject* object) = 0;
    // The background of the current window, from the raw colour text.
    virtual void setWindowBackground(const QString& rawColour) = 0;
    // The pointer over every window: a number, a name of the cursor table or a
    // picture file; 0 (or a name it does not know) restores the standard one.
    virtual void setApplicationCursor(const QString& value) = 0;
    // Selects the first item that begins with `text` (any case), or removes the
    // selection when none does.
    virtual void selectByPrefix(QObject* listBox, const QString& text) = 0;
    // Undoes the last edit of a text box; false for other objects.
    virtual bool undoEdit(QObject* object) = 0;
};

void setDesktopItems(Engine& e, DesktopItems* items);
// The installed implementation, or null.
DesktopItems* desktopItems(Engine& e);
// Installs the Qt layer's implementation (defined in the Qt layer).
void installDesktopItems(Engine& e);

}  // namespace vel
