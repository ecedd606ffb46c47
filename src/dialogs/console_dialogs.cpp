// The selection window's dialogs in console mode: one prompt line on standard
// error, then answers read from standard input. An empty line or the end of
// input cancels; an answer the dialog refuses is asked again.
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>

#include "dialogs/dialog_requests.h"

namespace vel {

namespace {

// Reads the next answer; false (cancel) for an empty line or the end of input.
bool nextAnswer(DialogConsole& c, QString* line) {
    if (!c.readAnswer(line)) return false;
    *line = trimBlanks(*line);
    return !line->isEmpty();
}

// Why a file dialog would not accept these paths; empty when it would.
QString refusalOf(const FileRequest& r, const QStringList& paths) {
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) return p + QStringLiteral("はフォルダです。");
        if (r.mustExist && !info.exists()) return p + QStringLiteral("は存在しません。");
        if (!info.absoluteDir().exists())
            return info.absolutePath() + QStringLiteral("は存在しません。");
    }
    return QString();
}

// Asks the overwrite and create questions a file dialog has; false when the
// user said いいえ (or input ended, which sets *ended).
bool confirmFiles(DialogConsole& c, const FileRequest& r, const QStringList& paths, bool* ended) {
    for (const QString& p : paths) {
        const bool exists = QFileInfo::exists(p);
        bool yes = true;
        if (r.overwritePrompt && exists)
            yes = consoleYesNo(c, p + QStringLiteral("は既に存在します。上書きしますか？"), ended);
        else if (r.createPrompt && !exists)
            yes = consoleYesNo(c, p + QStringLiteral("は存在しません。作成しますか？"), ended);
        if (!yes) return false;
    }
    return true;
}

// A whole number in [low, high] written in half- or full-width digits.
std::optional<qint64> wholeNumber(const QString& text, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 n = asciiHalfWidth(text).toLongLong(&ok);
    if (!ok || n < low || n > high) return std::nullopt;
    return n;
}

// A colour as scripts write it, read as it stands; nullopt when it is none.
std::optional<qint32> colourAnswer(Engine& e, const QString& answer) {
    QString v = answer;
    for (const QString& name : {v, v.endsWith(u'色') ? v.chopped(1) : QString(),
                                v.endsWith(QStringLiteral("いろ")) ? v.chopped(2) : QString()}) {
        if (name.isEmpty()) continue;
        const QString hit = e.vocabulary().tableValue(206, name);
        if (!hit.isEmpty()) {
            v = hit;
            break;
        }
    }
    v = asciiHalfWidth(v);
    static const QRegularExpression hex(QStringLiteral("^&[hH]([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (const auto m = hex.match(v); m.hasMatch()) {
        const QString digits = m.captured(1);
        if (digits.size() == 8) return static_cast<qint32>(digits.toUInt(nullptr, 16));
        return digits.mid(0, 2).toInt(nullptr, 16) + 256 * digits.mid(2, 2).toInt(nullptr, 16) +
               65536 * digits.mid(4, 2).toInt(nullptr, 16);
    }
    if (v.startsWith(u'#')) {
        if (const auto n = wholeNumber(v.mid(1), 0, 0xFFFFFF)) return static_cast<qint32>(*n);
        return std::nullopt;
    }
    // Palette numbers and the system colours after them.
    if (wholeNumber(v, 0, 22)) return e.parseColour(v);
    return std::nullopt;
}

bool isInstalledFace(const QString& face) {
    for (const QString& f : QFontDatabase::families())
        if (f.compare(face, Qt::CaseInsensitive) == 0) return true;
    return !QFont::substitutes(face).isEmpty();
}

// "face[,size[,styles]]" on top of the starting font; false when the line is
// no font.
bool fontAnswer(const QString& answer, const FontRequest& r, QFont* font) {
    static const QRegularExpression comma(QStringLiteral("[,，]"));
    const QStringList parts = answer.split(comma);
    QFont f = r.start;
    const QString face = trimBlanks(parts.value(0));
    if (!face.isEmpty()) {
        if (!isInstalledFace(face)) return false;
        f.setFamily(face);
    }
    const QString size = trimBlanks(parts.value(1));
    if (!size.isEmpty()) {
        const auto points = wholeNumber(size, 1, 1638);
        if (!points) return false;
        f.setPointSize(static_cast<int>(*points));
    }
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    static const QRegularExpression between(QStringLiteral("[,，、\\s　]+"));
    for (const QString& word : parts.mid(2).join(u',').split(between, Qt::SkipEmptyParts)) {
        if (word == QStringLiteral("太字"))
            f.setBold(true);
        else if (word == QStringLiteral("斜体"))
            f.setItalic(true);
        else if (word == QStringLiteral("下線"))
            f.setUnderline(true);
        else if (word == QStringLiteral("取り消し線"))
            f.setStrikeOut(true);
        else
            return false;
    }
    *font = f;
    return true;
}

// The answer to an OK/キャンセル question: 1 OK, 2 キャンセル, 0 neither.
int okCancelAnswer(const QString& answer) {
    const QString a = asciiHalfWidth(trimBlanks(answer)).toLower();
    if (a == QStringLiteral("ok") || a == QStringLiteral("1")) return kOk;
    if (a == QStringLiteral("キャンセル") || a == QStringLiteral("cancel") ||
        a == QStringLiteral("2"))
        return kCancel;
    return 0;
}

}  // namespace

bool consoleYesNo(DialogConsole& c, const QString& question, bool* ended) {
    c.say(question);
    QString line;
    while (c.readAnswer(&line)) {
        const QString a = asciiHalfWidth(trimBlanks(line)).toLower();
        if (a == QStringLiteral("はい") || a == QStringLiteral("yes") || a == QStringLiteral("6"))
            return true;
        if (a == QStringLiteral("いいえ") || a == QStringLiteral("no") || a == QStringLiteral("7"))
            return false;
        c.note(QStringLiteral("？"));
    }
    *ended = true;
    return false;
}

bool consoleAskFile(DialogConsole& c, const FileRequest& r, QStringList* chosen) {
    c.note(!r.title.isEmpty() ? r.title
           : r.save           ? QStringLiteral("保存するファイル")
                              : QStringLiteral("開くファイル"));
    QString line;
    while (nextAnswer(c, &line)) {
        QStringList paths;
        for (const QString& part : r.multi ? line.split(u'|') : QStringList{line})
            if (!trimBlanks(part).isEmpty()) paths << absolutePath(trimBlanks(part));
        if (const QString refusal = refusalOf(r, paths); !refusal.isEmpty()) {
            c.note(QStringLiteral("？") + refusal);
            continue;
        }
        bool ended = false;
        const bool confirmed = confirmFiles(c, r, paths, &ended);
        if (ended) return false;
        if (!confirmed) continue;
        *chosen = paths;
        return true;
    }
    return false;
}

bool consoleAskFolder(DialogConsole& c, QString* chosen) {
    c.note(QStringLiteral("フォルダを選択してください。"));
    QString line;
    while (nextAnswer(c, &line)) {
        const QString p = absolutePath(line);
        if (QFileInfo(p).isDir()) {
            *chosen = p;
            return true;
        }
        c.note(QStringLiteral("？") + p +
               (QFileInfo::exists(p) ? QStringLiteral("はフォルダではありません。")
                                     : QStringLiteral("は存在しません。")));
    }
    return false;
}

bool consoleAskColour(Engine& e, DialogConsole& c, qint32* colour) {
    c.note(QStringLiteral("色"));
    QString line;
    while (nextAnswer(c, &line)) {
        if (const auto n = colourAnswer(e, line)) {
            *colour = *n;
            return true;
        }
        c.note(QStringLiteral("？"));
    }
    return false;
}

bool consoleAskFont(DialogConsole& c, const FontRequest& r, QFont* font) {
    c.note(QStringLiteral("フォント"));
    QString line;
    while (nextAnswer(c, &line)) {
        if (fontAnswer(line, r, font)) return true;
        c.note(QStringLiteral("？"));
    }
    return false;
}

bool consoleAskPageSetup(DialogConsole& c) {
    c.note(QStringLiteral("ページ設定"));
    QString line;
    // Answered as a question with OK and キャンセル: the end of input picks OK.
    while (c.readAnswer(&line)) {
        if (const int code = okCancelAnswer(line)) return code == kOk;
        c.note(QStringLiteral("？"));
    }
    return true;
}

}  // namespace vel
