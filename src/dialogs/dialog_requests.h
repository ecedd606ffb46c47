// What the selection window asks of a dialog, and the two ways of asking: Qt's
// widget dialogs on a desktop, standard input in console mode. Shared by the
// selection window and its two back ends only.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "dialogs/dialog_console.h"

class QPrinter;
class QWidget;

namespace vel {

// One name filter: its description and its patterns (blank-separated).
using NameFilter = std::pair<QString, QString>;
// "description|pattern|…" as name filters; ";" between patterns becomes a
// blank, and a last description without pattern is its own pattern.
std::vector<NameFilter> nameFilters(const QString& barSeparated);
// Qt's form of a name filter: "description (patterns)".
QString qtNameFilter(const NameFilter& f);

struct FileRequest {
    bool save = false;
    QString title;        // empty: the dialog's own title
    QString filter;       // "|"-separated
    QString initialName;  // FileName before the dialog
    QString folder;       // the folder the dialog starts in
    bool mustExist = false, overwritePrompt = false, createPrompt = false, multi = false;
};

struct ColourRequest {
    qint32 initial = 0;  // red + 256 × green + 65536 × blue
    std::array<qint32, 16> custom{};
};

struct FontRequest {
    QFont start;
    bool monospacedOnly = false, scalableOnly = false;
};

// The path a script or a user gives, made absolute with "/".
QString absolutePath(const QString& path);

// Qt's widget dialogs. Each returns false when cancelled or not shown.
bool qtAskFile(QWidget* owner, const FileRequest& r, QStringList* chosen);
bool qtAskFolder(QWidget* owner, const QString& start, QString* chosen);
bool qtAskColour(QWidget* owner, ColourRequest& r, qint32* colour);
bool qtAskFont(QWidget* owner, const FontRequest& r, QFont* font);
bool qtAskPageSetup(QWidget* owner, QPrinter& printer);

// The same questions on the console.
bool consoleAskFile(DialogConsole& c, const FileRequest& r, QStringList* chosen);
bool consoleAskFolder(DialogConsole& c, QString* chosen);
bool consoleAskColour(Engine& e, DialogConsole& c, qint32* colour);
bool consoleAskFont(DialogConsole& c, const FontRequest& r, QFont* font);
bool consoleAskPageSetup(DialogConsole& c);
// A question answered with はい or いいえ; false for いいえ and at the end of
// input (which also sets *ended).
bool consoleYesNo(DialogConsole& c, const QString& question, bool* ended);

}  // namespace vel
