/*
 * Implements the selection window. Scripts fill its public members through getProperty and
 * setProperty, and each Show method builds a request from those members. The request goes to the
 * console back end when the engine's user interface is a DialogConsole, otherwise to Qt's dialogs
 * when a widget application runs. The answer is written back into the same members. When neither
 * back end runs, accepted stays false, so every dialog then ends with Cancel set. The filter is
 * kept with NULs in place of "|", and the printer is made only on first use.
 */
#include "dialogs/comdlg.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <cmath>

#include "dialogs/dialog_requests.h"
#include "objects/objects.h"

namespace vel {

namespace {

constexpr qint32 kWhite = 0xFFFFFF;

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The vocabulary table whose names a "詳細設定" word's value may use.
int flagTableOf(const QString& word) {
    if (word == QStringLiteral("色の詳細設定")) return 208;
    if (word == QStringLiteral("フォントの詳細設定")) return 209;
    if (word == QStringLiteral("ファイルの詳細設定")) return 210;
    return 0;
}

}  // namespace

QuComdlg::QuComdlg(Engine& engine, QObject* parent) : QObject(parent), engine_(engine) {
    // All 17 entries start white, but the colour dialog exchanges only the first 16.
    CustColors.fill(kWhite);
}

QuComdlg::~QuComdlg() = default;

QuComdlg* QuComdlg::of(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    // Null either when the engine has no ObjectModel or when its selection window is not a
    // QuComdlg.
    return m ? qobject_cast<QuComdlg*>(m->selectionWindow()) : nullptr;
}

QString QuComdlg::filter() const {
    // Undoes setFilter: "Text\0*.txt" is read back as "Text|*.txt".
    QString t = filter_;
    t.replace(QChar(0), u'|');
    return t;
}

void QuComdlg::setFilter(const QString& text) {
    filter_ = text;
    filter_.replace(u'|', QChar(0));
}

QPrinter& QuComdlg::printer() {
    // Made lazily on the first call; the default printer's name is copied only when one exists, so
    // the margins and layout persist across dialogs.
    if (!printer_) {
        // QPrinter starts on CUPS's default printer; without one it is unnamed.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) printer_->setPrinterName(info.printerName());
    }
    return *printer_;
}

bool QuComdlg::canShow() const {
    // Fails for a plain QCoreApplication or QGuiApplication, and when there is no application at
    // all.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// ---------------------------------------------------------------- file dialogs

// Asks for one or more files; the answer is the chosen path, several paths
// one per line, or empty (Cancel set) when the user cancelled.
QString QuComdlg::askForFile(QWidget* owner, bool save, const QString& filter,
                             const QString& folder, bool mustExist) {
    FileRequest r;
    r.save = save;
    r.title = DialogTitle;
    // An empty argument falls back to the filter set through the property.
    r.filter = filter.isEmpty() ? this->filter() : filter;
    r.initialName = FileName;
    // A relative folder is resolved against the current directory.
    r.folder = folder.isEmpty() ? QDir::currentPath() : absolutePath(folder);
    r.mustExist = mustExist;
    r.overwritePrompt = save && (Flags & comdlg::kOverwritePrompt);
    r.createPrompt = Flags & comdlg::kCreatePrompt;
    // Overwrite prompts apply only to saving and multi-selection only to opening, whatever Flags
    // says.
    r.multi = !save && (Flags & comdlg::kMultiSelect);
    // Several files are always existing ones: there is nothing else to list.
    r.mustExist = r.mustExist || r.multi;
    // Reset first so that an accepted answer clears any Cancel left from an earlier dialog.
    Cancel = false;
    QStringList chosen;
    bool accepted = false;
    if (DialogConsole* c = dialogConsoleOf(engine_))
        accepted = consoleAskFile(*c, r, &chosen);
    else if (canShow())
        accepted = qtAskFile(owner, r, &chosen);
    // An accepted dialog that returns no paths is still treated as a cancel, and FileName keeps
    // its old value.
    if (!accepted || chosen.isEmpty()) {
        Cancel = true;
        return QString();
    }
    // Several files come back whole, one path a line.
    FileName = chosen.join(kCrLf);
    return FileName;
}

QString QuComdlg::ShowOpen(QWidget* owner, const QString& filter, const QString& folder) {
    // With no flags at all, opening still requires an existing file. For example, Flags 512 alone
    // gives false here, though askForFile then forces existence for the multi-selection.
    const bool mustExist =
        Flags == 0 || (Flags & (comdlg::kFileMustExist | comdlg::kPathMustExist)) != 0;
    return askForFile(owner, false, filter, folder, mustExist);
}

QString QuComdlg::ShowSave(QWidget* owner, const QString& filter, const QString& folder) {
    const bool mustExist = (Flags & (comdlg::kFileMustExist | comdlg::kPathMustExist)) != 0;
    return askForFile(owner, true, filter, folder, mustExist);
}

QString QuComdlg::ShowDir(QWidget* owner, const QString& folder) {
    Cancel = false;
    QString chosen;
    bool accepted = false;
    if (DialogConsole* c = dialogConsoleOf(engine_))
        accepted = consoleAskFolder(*c, &chosen);
    else if (canShow())
        accepted = qtAskFolder(owner, folder.isEmpty() ? QString() : absolutePath(folder), &chosen);
    if (!accepted || chosen.isEmpty()) {
        Cancel = true;
        return QString();
    }
    // Every accepted folder comes back with one trailing "/".
    if (!chosen.endsWith(u'/')) chosen += u'/';
    return chosen;
}

// ---------------------------------------------------------------- colour, font, page

QString QuComdlg::ShowColor(QWidget* owner) {
    Cancel = false;
    ColourRequest r;
    // The start colour is taken from Color only when the kColourInitial bit is set; an unparsable
    // Color starts at 0.
    r.initial = (Flags & comdlg::kColourInitial) ? toInt32(parseNumber(Color).value_or(0)) : 0;
    std::copy_n(CustColors.begin(), 16, r.custom.begin());
    qint32 chosen = 0;
    bool accepted = false;
    if (DialogConsole* c = dialogConsoleOf(engine_)) {
        accepted = consoleAskColour(engine_, *c, &chosen);
    } else if (canShow()) {
        accepted = qtAskColour(owner, r, &chosen);
        // Custom colours are copied back from the Qt dialog even when it was cancelled; the
        // console path leaves them untouched.
        std::copy_n(r.custom.begin(), 16, CustColors.begin());
    }
    if (!accepted) {
        Cancel = true;
        // On cancel the return is "0", while Color itself keeps its previous value.
        return QStringLiteral("0");
    }
    Color = QString::number(chosen);
    return Color;
}

QString QuComdlg::ShowFont(QWidget* owner) {
    Cancel = false;
    FontRequest r;
    r.start = owner ? owner->font() : QApplication::font();
    if (!FontName.isEmpty()) r.start.setFamily(FontName);
    // Bold can only be raised here; when FontBold is false, the start font keeps its own weight.
    if (FontBold) r.start.setWeight(QFont::Bold);
    if (FontSize > 0) r.start.setPointSize(FontSize);
    r.start.setItalic(FontItalic);
    r.start.setUnderline(FontUnderline);
    r.start.setStrikeOut(FontStrikethrough);
    r.monospacedOnly = Flags & comdlg::kFixedPitchOnly;
    // Both the scalable and the TrueType bits narrow the list to scalable faces.
    r.scalableOnly = Flags & (comdlg::kScalableOnly | comdlg::kTrueTypeOnly);
    QFont font;
    bool accepted = false;
    if (DialogConsole* c = dialogConsoleOf(engine_))
        accepted = consoleAskFont(*c, r, &font);
    else if (canShow())
        accepted = qtAskFont(owner, r, &font);
    if (!accepted) {
        Cancel = true;
        return QString();
    }
    FontName = font.family();
    // A font sized in pixels is converted at 0.75 points per pixel, so 16 px becomes 12 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    FontSize = static_cast<qint16>(std::lround(points));
    // Any weight heavier than Normal, Medium included, reads back as bold.
    FontBold = font.weight() > QFont::Normal;
    FontItalic = font.italic();
    FontUnderline = font.underline();
    FontStrikethrough = font.strikeOut();
    return FontName;
}

bool QuComdlg::ShowPrintPage(QWidget* owner, qint32 flags) {
    (void)flags;  // Qt's page setup always offers paper, orientation and margins
    Cancel = false;
    QPrinter& p = printer();
    // The dialog starts from the margins last accepted, because the printer may have been changed
    // since.
    p.setPageMargins(margins_, QPageLayout::Millimeter);
    bool accepted = false;
    if (DialogConsole* c = dialogConsoleOf(engine_))
        accepted = consoleAskPageSetup(*c);
    else if (canShow())
        accepted = qtAskPageSetup(owner, p);
    if (!accepted) {
        Cancel = true;
        return false;
    }
    // Margins are read back only on OK. The console path never changes the printer, so there they
    // stay as they were.
    margins_ = p.pageLayout().margins(QPageLayout::Millimeter);
    return true;
}

// ---------------------------------------------------------------- properties

std::optional<QString> QuComdlg::getProperty(const QString& word) {
    // Both words read and write the same FileName member.
    if (word == QStringLiteral("ファイル名") || word == QStringLiteral("フォルダ名"))
        return FileName;
    if (word == QStringLiteral("フィルタ")) return filter();
    if (word == QStringLiteral("タイトル")) return DialogTitle;
    // The three 詳細設定 words and フラグ all read Flags as a plain number.
    if (flagTableOf(word) || word == QStringLiteral("フラグ")) return QString::number(Flags);
    if (word == QStringLiteral("キャンセル")) return flag(Cancel);
    if (word == QStringLiteral("色"))
        return Engine::colourText(toInt32(parseNumber(Color).value_or(0)));
    if (word == QStringLiteral("フォント名")) return FontName;
    if (word == QStringLiteral("フォントサイズ")) return QString::number(FontSize);
    if (word == QStringLiteral("太字")) return flag(FontBold);
    if (word == QStringLiteral("斜体")) return flag(FontItalic);
    if (word == QStringLiteral("下線")) return flag(FontUnderline);
    if (word == QStringLiteral("取り消し線")) return flag(FontStrikethrough);
    // Unknown words give nullopt so the caller can try other properties.
    return std::nullopt;
}

bool QuComdlg::canSet(const QString& word) {
    // Must list exactly the words that setProperty accepts, or scripts would be refused or told a
    // word is settable when it is not.
    static const QStringList words = {QStringLiteral("ファイル名"),
                                      QStringLiteral("フォルダ名"),
                                      QStringLiteral("フィルタ"),
                                      QStringLiteral("タイトル"),
                                      QStringLiteral("色の詳細設定"),
                                      QStringLiteral("フォントの詳細設定"),
                                      QStringLiteral("ファイルの詳細設定"),
                                      QStringLiteral("フラグ"),
                                      QStringLiteral("色"),
                                      QStringLiteral("フォント名"),
                                      QStringLiteral("フォントサイズ"),
                                      QStringLiteral("太字"),
                                      QStringLiteral("斜体"),
                                      QStringLiteral("下線"),
                                      QStringLiteral("取り消し線")};
    return words.contains(word);
}

bool QuComdlg::setProperty(const QString& word, const QString& raw, const QString& evaluated,
                           double number) {
    if (word == QStringLiteral("ファイル名") || word == QStringLiteral("フォルダ名")) {
        // Text members take the evaluated value, while the flag words and the colour take the raw
        // text.
        FileName = evaluated;
    } else if (word == QStringLiteral("フィルタ")) {
        setFilter(evaluated);
    } else if (word == QStringLiteral("タイトル")) {
        DialogTitle = evaluated;
    } else if (const int table = flagTableOf(word)) {
        // Flag names add up: «初期値設定＋色の作成».
        Flags = toInt32(parseNumber(engine_.evaluateWithTable(table, raw)).value_or(0));
    } else if (word == QStringLiteral("フラグ")) {
        Flags = toInt32(number);
    } else if (word == QStringLiteral("色")) {
        // Stored as its decimal text, the form that the colour dialog and getProperty parse back.
        Color = QString::number(engine_.parseColour(raw));
    } else if (word == QStringLiteral("フォント名")) {
        FontName = evaluated;
    } else if (word == QStringLiteral("フォントサイズ")) {
        FontSize = static_cast<qint16>(toInt32(number));
    } else if (word == QStringLiteral("太字")) {
        FontBold = number != 0;
    } else if (word == QStringLiteral("斜体")) {
        FontItalic = number != 0;
    } else if (word == QStringLiteral("下線")) {
        FontUnderline = number != 0;
    } else if (word == QStringLiteral("取り消し線")) {
        FontStrikethrough = number != 0;
    } else {
        // False tells the caller that the word is none of this window's properties.
        return false;
    }
    return true;
}

}  // namespace vel
