// The text functions: pieces of text, searching and replacing, case, width and
// kana conversion, lists held in text (comma-separated items and lines), the
// format notation, code-page codes, and a few values about the run itself.
// Each handler gets the unevaluated text between its brackets.
#include "functions/text_functions.h"

#include <iconv.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/engine.h"
#include "core/kana.h"
#include "core/regexp.h"
#include "functions/dates.h"
#include "functions/functions.h"
#include "functions/furigana.h"
#include "functions/replace_text.h"
#include "functions/text_format.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

// The revision of this build, written after "0.952." by "ＶＥＬのバージョン".
constexpr int kRevision = 1;

// Texts longer than this are refused rather than built: a repetition count
// typed wrong must not exhaust the memory.
constexpr double kMaxBuiltLength = 64.0 * 1024 * 1024;

KeyStateProbe keyProbe = nullptr;

// ---------------------------------------------------------------- arguments

// An argument needed as a number: a text that is not a number counts as 0.
double numberOf(const QString& value) {
    return parseNumber(value).value_or(0.0);
}

// The same as a whole number (halves to the even neighbour).
qint64 wholeOf(const QString& value) {
    const double v = std::clamp(numberOf(value), -9.0e15, 9.0e15);
    return static_cast<qint64>(roundHalfEven(v));
}

// Clamps a whole number into the range of text positions.
qsizetype clampSize(qint64 n) {
    return static_cast<qsizetype>(std::clamp<qint64>(n, -(qint64(1) << 40), qint64(1) << 40));
}

bool isCommaChar(QChar c) {
    return c == u',' || c == u'，' || c == u'、';
}

QString normaliseCommas(QString s) {
    for (QChar& c : s)
        if (isCommaChar(c)) c = u',';
    return s;
}

// Lines of a text, a line break at the very end not starting another line.
QStringList linesOf(const QString& text) {
    QStringList lines = text.split(kCrLf);
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Non-overlapping occurrences of `what` in `text`.
int countNonOverlapping(const QString& text, const QString& what) {
    if (text.isEmpty() || what.isEmpty()) return 0;
    int n = 0;
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size())) ++n;
    return n;
}

// ---------------------------------------------------------------- pieces of text

QString newLine(Engine&, const QString&) {
    return kCrLf;
}
QString tab(Engine&, const QString&) {
    return QStringLiteral("\t");
}

// The first (from the left) or last n characters; a negative n is an error.
QString edgePart(Engine& e, const QString& argument, bool fromLeft) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 n = wholeOf(a[1]);
    if (n < 0) {
        e.reportError(5, kStyleWarning, argument);
        return QString();
    }
    return fromLeft ? a[0].left(clampSize(n)) : a[0].right(clampSize(n));
}

// «左（テキスト、n）», «右（テキスト、n）»
QString leftPart(Engine& e, const QString& argument) {
    return edgePart(e, argument, true);
}
QString rightPart(Engine& e, const QString& argument) {
    return edgePart(e, argument, false);
}

// «真ん中（テキスト、開始[、長さ]）»: from start, length characters or to the
// end; a call without any comma gives nothing.
QString middlePart(Engine& e, const QString& argument) {
    const qsizetype given = splitTopLevel(argument).size();
    if (given < 2) return QString();
    const QStringList a = e.argumentValues(argument, 3);
    const qint64 start = wholeOf(a[1]);
    const bool hasLength = given >= 3;
    const qint64 length = hasLength ? wholeOf(a[2]) : 0;
    if (start < 1 || length < 0) {
        e.reportError(31, kStyleWarning);
        return QString();
    }
    if (start > a[0].size()) return QString();
    return hasLength ? a[0].mid(clampSize(start - 1), clampSize(length))
                     : a[0].mid(clampSize(start - 1));
}

// «後ろから左（テキスト、n）»: the text without its last n characters.
QString dropLast(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 n = wholeOf(a[1]);
    if (n < 0) {
        e.reportError(5, kStyleWarning, argument);
        return QString();
    }
    return n >= a[0].size() ? QString() : a[0].left(a[0].size() - n);
}

// «置き換え（テキスト、探す、置く）»: every occurrence, case-sensitive.
QString replaceAll(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 3);
    return replacedText(a[0], a[1], a[2]);
}

// «取り出せ（n、テキスト、始め、終わり）»: the text between the n-th start mark
// (each search one character after the last hit) and the end mark that
// follows it, at least one character further on.
QString extractBetween(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 4);
    const qint64 n = wholeOf(a[0]);
    const QString& text = a[1];
    const QString& open = a[2];
    const QString& close = a[3];
    if (n < 1 || open.isEmpty() || close.isEmpty()) return QString();
    qsizetype at = -1;
    for (qint64 k = 0; k < n; ++k) {
        at = text.indexOf(open, at + 1);
        if (at < 0) return QString();
    }
    const qsizetype contentStart = at + open.size();
    const qsizetype end = text.indexOf(close, contentStart + 1);
    if (end < 0) return QString();
    return text.mid(contentStart, end - contentStart);
}

// «情報（テキスト、n）»: the n-th comma-separated item (commas in brackets and
// quotes do not separate).
QString itemOf(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 n = wholeOf(a[1]);
    const QStringList items = splitTopLevel(a[0]);
    if (n < 1 || n > items.size()) return QString();
    return items[n - 1];
}

// «一行だけ（テキスト、n）»: the n-th line.
QString lineOf(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 n = wholeOf(a[1]);
    const QStringList lines = a[0].split(kCrLf);
    if (n < 1 || n > lines.size()) return QString();
    return lines[n - 1];
}

QString trimSpacesLeft(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && s[b] == u' ') ++b;
    return s.mid(b);
}
QString trimSpacesRight(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ') --end;
    return s.left(end);
}

QString trimBoth(Engine& e, const QString& argument) {
    return trimSpacesRight(trimSpacesLeft(e.evaluateValue(argument)));
}
QString trimLeft(Engine& e, const QString& argument) {
    return trimSpacesLeft(e.evaluateValue(argument));
}
QString trimRight(Engine& e, const QString& argument) {
    return trimSpacesRight(e.evaluateValue(argument));
}

// ---------------------------------------------------------------- code page

// «アスキー（テキスト）»: the code-page code of the first character; two-byte
// codes read as a signed 16-bit number, as the platform gives them.
QString codeOf(Engine& e, const QString& argument) {
    const QString text = e.evaluateValue(argument);
    if (text.isEmpty()) return QString();
    const qsizetype len = text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QByteArray bytes = toSystemCodePage(text.left(len));
    if (bytes.isEmpty()) return QString();
    if (bytes.size() == 1) return QString::number(static_cast<quint8>(bytes[0]));
    qint64 code = 0;
    for (char b : bytes) code = code * 256 + static_cast<quint8>(b);
    if (bytes.size() == 2) code = static_cast<qint16>(static_cast<quint16>(code));
    return QString::number(code);
}

// «キャラクタ（コード）»: the character with that code-page code.
QString characterOf(Engine& e, const QString& argument) {
    qint64 code = wholeOf(e.evaluateValue(argument));
    if (code < -32768 || code > 65535) {
        e.reportError(31, kStyleWarning);
        return QString();
    }
    if (code < 0) code += 65536;
    QByteArray bytes;
    if (code > 255) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    return fromSystemCodePage(bytes);
}

// «バイト文字数（テキスト）»: the length in bytes in the system code page.
QString byteLength(Engine& e, const QString& argument) {
    return QString::number(toSystemCodePage(e.evaluateValue(argument)).size());
}

// ---------------------------------------------------------------- conversions

QString upperCase(Engine& e, const QString& argument) {
    return e.evaluateValue(argument).toUpper();
}
QString lowerCase(Engine& e, const QString& argument) {
    return e.evaluateValue(argument).toLower();
}
QString fullWidth(Engine& e, const QString& argument) {
    return toFullWidth(e.evaluateValue(argument));
}
QString halfWidth(Engine& e, const QString& argument) {
    return toHalfWidth(e.evaluateValue(argument));
}

bool isHalfKatakanaLetter(QChar c) {
    return c.unicode() >= 0xFF66 && c.unicode() <= 0xFF9F;
}

// «ひらがな（テキスト）»: katakana, half-width katakana with its sound marks
// included, becomes hiragana; half-width punctuation stays as it is.
QString hiragana(Engine& e, const QString& argument) {
    const QString text = e.evaluateValue(argument);
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!isHalfKatakanaLetter(text[i])) {
            r += text[i++];
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && isHalfKatakanaLetter(text[j])) ++j;
        r += halfKatakanaToFull(text.mid(i, j - i));
        i = j;
    }
    return toHiragana(r);
}

QString katakana(Engine& e, const QString& argument) {
    return toKatakana(e.evaluateValue(argument));
}

// «ふりがな（テキスト）»: the reading in hiragana; error 27 without an analyser.
QString furigana(Engine& e, const QString& argument) {
    const QString text = e.evaluateValue(argument);
    QString reading, problem;
    if (!furiganaOf(text, &reading, &problem)) {
        e.reportError(27, kStyleError, problem);
        return QString();
    }
    return reading;
}

// ---------------------------------------------------------------- repetition

// «繰り返せ（回数、テキスト）»
QString repeatText(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 n = wholeOf(a[0]);
    if (n <= 0 || a[1].isEmpty()) return QString();
    if (static_cast<double>(n) * a[1].size() > kMaxBuiltLength) {
        e.reportError(31, kStyleWarning);
        return QString();
    }
    return a[1].repeated(n);
}

// «スペース（n）»
QString spaces(Engine& e, const QString& argument) {
    const qint64 n = wholeOf(e.evaluateValue(argument));
    if (n <= 0) return QString();
    if (static_cast<double>(n) > kMaxBuiltLength) {
        e.reportError(31, kStyleWarning);
        return QString();
    }
    return QString(n, u' ');
}

// ---------------------------------------------------------------- counting and searching

// «いくつ（テキスト、探す）»: non-overlapping occurrences.
QString howMany(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    return QString::number(countNonOverlapping(a[0], a[1]));
}

// «何行（テキスト）»: line breaks plus one.
QString lineCount(Engine& e, const QString& argument) {
    return QString::number(countNonOverlapping(e.evaluateValue(argument), kCrLf) + 1);
}

QString length(Engine& e, const QString& argument) {
    return QString::number(e.evaluateValue(argument).size());
}

// «探せ（開始、テキスト、探す）»: the first position at or after start, 0 when none.
QString findForward(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 3);
    const qint64 start = std::max<qint64>(1, wholeOf(a[0]));
    const QString& text = a[1];
    if (start > text.size()) return QStringLiteral("0");
    if (a[2].isEmpty()) return QString::number(start);
    return QString::number(text.indexOf(a[2], start - 1) + 1);
}

// «後ろから探せ（テキスト、探す、開始）»: the last occurrence that begins at or
// before start (0 or absent: the end), 0 when none.
QString findBackward(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 3);
    const QString& text = a[0];
    if (text.isEmpty()) return QStringLiteral("0");
    qint64 start = wholeOf(a[2]);
    if (start <= 0 || start > text.size()) start = text.size();
    if (a[1].isEmpty()) return QString::number(start);
    return QString::number(text.lastIndexOf(a[1], start - 1) + 1);
}

// ---------------------------------------------------------------- formats

QString formatFunction(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    return formatValue(a[0], a[1]);
}

QString percent(Engine& e, const QString& argument) {
    return formatPercent(numberOf(e.evaluateValue(argument)));
}

QString currency(Engine& e, const QString& argument) {
    return formatCurrency(numberOf(e.evaluateValue(argument)));
}

// ---------------------------------------------------------------- dictionary, regexp

// «辞書（辞書テキスト、キー）»: the value of the first line «キー=値».
QString dictionaryLookup(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const QString head = a[1] + u'=';
    for (QString line : a[0].split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(head)) return line.mid(head.size());
    }
    return QString();
}

// «パターン置き換え（テキスト、パターン、置く）»: the first match replaced,
// letter case ignored; a rejected pattern is error 38.
QString patternReplace(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 3);
    RegExp re;
    re.Pattern = a[1];
    re.IgnoreCase = true;
    re.Global = false;
    int error = 0;
    const QString result = re.Replace(a[0], a[2], &error);
    if (error != 0) {
        const QString reason = re.errorDescription();
        e.reportError(38, kStyleError,
                      reason.isEmpty() ? QString::number(error)
                                       : QStringLiteral("%1（%2）").arg(error).arg(reason));
        return QString();
    }
    return result;
}

// ---------------------------------------------------------------- the run itself

QString version(Engine&, const QString&) {
    return QStringLiteral("0.952.") + QString::number(kRevision);
}

// «ＶＥＬの最終更新日»: when the running program's file was last modified.
QString programModified(Engine&, const QString&) {
    const QString path = QCoreApplication::applicationFilePath();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return QString();
    const QDateTime t = info.lastModified();
    Moment m;
    m.date = t.date();
    m.seconds = t.time().msecsSinceStartOfDay() / 1000;
    return DateForms::current().momentText(m);
}

QString title(Engine& e, const QString&) {
    return e.programTitle;
}

QString startKind(Engine& e, const QString&) {
    switch (e.startMode) {
        case StartMode::Detached:
            return QStringLiteral("DIZO");
        case StartMode::Debugged:
            return QStringLiteral("エディタ");
        case StartMode::Packed:
            return QStringLiteral("実行ファイル");
        case StartMode::ScriptFile:
            break;
    }
    return QStringLiteral("VELファイル");
}

QString keyState(Engine& e, const QString& argument) {
    const int code = keyStateCode(e.evaluateValue(argument));
    // The keyboard belongs to the window system, whose layer may still be to load.
    if (!keyProbe) e.provideHandlers();
    return (keyProbe && keyProbe(code)) ? QStringLiteral("1") : QStringLiteral("0");
}

// ---------------------------------------------------------------- lists

// «配列数（リスト、方式）»: items, lines ("行") or columns ("列").
QString listCount(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    QString list = normaliseCommas(a[0]);
    if (list.endsWith(kCrLf)) list.chop(2);
    if (list.isEmpty()) return QStringLiteral("0");
    const QString mode = trimBlanks(a[1]);
    const int breaks = countNonOverlapping(list, kCrLf);
    const int commas = static_cast<int>(list.count(u','));
    if (mode == QStringLiteral("行")) return QString::number(breaks + 1);
    if (mode == QStringLiteral("列")) return QString::number(commas + 1);
    return QString::number(commas + breaks + 1);
}

// «区切れ（テキスト、区切り）»: the text cut at every separator into a list;
// commas inside the pieces are protected. The cut comes before the protection
// so that a comma-like separator ("、") still cuts.
QString splitToList(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    if (a[1].isEmpty()) return escapeSeparators(a[0]);
    QStringList pieces = a[0].split(a[1]);
    for (QString& p : pieces) p = escapeSeparators(p);
    return pieces.join(u',');
}

// The items a list offers for searching: column 0 cuts the whole text at the
// commas, column n takes the n-th item of every line.
QStringList selectItems(const QString& list, qint64 column) {
    if (column <= 0) return normaliseCommas(list).split(u',');
    QStringList items;
    for (const QString& line : linesOf(list))
        items << normaliseCommas(line).split(u',').value(static_cast<qsizetype>(column - 1));
    return items;
}

// «配列検索（リスト、探す、列）»: positions of the items that contain the text.
QString listSearch(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 3);
    const qint64 column = wholeOf(a[2]);
    if (column < 0) {
        e.reportError(8, kStyleInfo, a[2]);
        return QString();
    }
    const QStringList items = selectItems(a[0], column);
    QStringList found;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].contains(a[1])) found << QString::number(i + 1);
    return found.join(u',');
}

// «配列取り出し（リスト、探す、列、方式）»: the items that contain the text, or
// with "一致しない" in the mode, those that do not.
QString listPick(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 4);
    const qint64 column = wholeOf(a[2]);
    if (column < 0) {
        e.reportError(8, kStyleInfo, a[2]);
        return QString();
    }
    const bool inverse = a[3].contains(QStringLiteral("一致しない"));
    QStringList picked;
    for (const QString& item : selectItems(a[0], column))
        if (item.contains(a[1]) != inverse) picked << item;
    return picked.join(u',');
}

// «列取り出し（表、列）»: the column-th item of every line.
QString columnOf(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 column = wholeOf(a[1]);
    if (column < 1) {
        e.reportError(8, kStyleInfo, a[1]);
        return QString();
    }
    return selectItems(a[0], column).join(u',');
}

// A text cut into items and the separators between them (separators[i] lies
// between items[i] and items[i + 1]).
struct Pieces {
    QStringList items, separators;
};

Pieces cutAtCommas(const QString& text) {
    Pieces p;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isCommaChar(text[i])) continue;
        p.items << text.mid(from, i - from);
        p.separators << QString(text[i]);
        from = i + 1;
    }
    p.items << text.mid(from);
    return p;
}

Pieces cutAtLines(const QString& text) {
    Pieces p;
    p.items = text.split(kCrLf);
    for (qsizetype i = 1; i < p.items.size(); ++i) p.separators << kCrLf;
    return p;
}

// Removes item k (0-based) with the separator before it (after it for the first).
QString removePiece(Pieces p, qsizetype k) {
    p.items.removeAt(k);
    if (!p.separators.isEmpty()) p.separators.removeAt(k > 0 ? k - 1 : 0);
    QString out = p.items.value(0);
    for (qsizetype i = 1; i < p.items.size(); ++i) out += p.separators[i - 1] + p.items[i];
    return out;
}

// «配列削除（リスト、位置）»: without one item; «n列目» removes a column from
// every line, «n行目» removes a line.
QString listRemove(Engine& e, const QString& argument) {
    const QStringList raw = splitTopLevel(argument);
    const QString list = e.evaluateValue(raw.value(0));
    const QString position = trimBlanks(raw.value(1));

    if (position.endsWith(QStringLiteral("列目"))) {
        const QString numberText = e.evaluateValue(position.chopped(2));
        const qint64 column = wholeOf(numberText);
        if (column < 1) {
            e.reportError(8, kStyleInfo, numberText);
            return QString();
        }
        QString out;
        for (const QString& line : linesOf(list)) {
            const Pieces p = cutAtCommas(line);
            if (column > p.items.size()) {
                e.reportError(QStringLiteral("配列の%1はありません。"), kStyleInfo, position);
                return QString();
            }
            out += removePiece(p, column - 1) + kCrLf;
        }
        return out;
    }

    const bool byLine = position.endsWith(QStringLiteral("行目"));
    const QString numberText = e.evaluateValue(byLine ? position.chopped(2) : position);
    const qint64 n = wholeOf(numberText);
    Pieces p = byLine ? cutAtLines(list) : cutAtCommas(list);
    // A line break at the very end closes the last line; it opens no new one.
    qsizetype count = p.items.size();
    if (byLine && count > 1 && p.items.last().isEmpty()) --count;
    if (n < 1 || n > count) {
        e.reportError(8, kStyleInfo, numberText);
        return QString();
    }
    return removePiece(p, n - 1);
}

// ---------------------------------------------------------------- scrambling

// "簡易符号化" maps each character onto another of its own alphabet (ASCII
// signs, hiragana, katakana, kanji, full-width letters, half-width katakana),
// counting only the characters the system code page can hold, so that a
// scrambled text can be saved and read back like any other. Control
// characters, line breaks and everything else stay as they are.
struct Alphabets {
    std::vector<QString> letters;                // each alphabet in code order
    QHash<char16_t, std::pair<int, int>> where;  // character → alphabet, index
};

// True for each character of `chars` that the code page can hold; one
// converter serves every character, so checking the whole kanji block is quick.
std::vector<bool> holdable(const QString& chars, const QString& codePage) {
    std::vector<bool> ok(chars.size(), true);
    iconv_t cd = iconv_open(codePage.toLatin1().constData(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return ok;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        char16_t unit = chars[i].unicode();
        char in[2];
        std::memcpy(in, &unit, 2);
        char out[16];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 2, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ok[i] = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                outPtr != out;
    }
    iconv_close(cd);
    return ok;
}

const Alphabets& scrambleAlphabets() {
    static QHash<QString, Alphabets> byCodePage;
    const QString codePage = systemCodePage();
    if (auto it = byCodePage.constFind(codePage); it != byCodePage.constEnd()) return *it;
    static constexpr std::pair<char16_t, char16_t> kRanges[] = {
        {0x0020, 0x007E}, {0x3041, 0x3096}, {0x30A1, 0x30FA},
        {0x4E00, 0x9FFF}, {0xFF01, 0xFF5E}, {0xFF66, 0xFF9D},
    };
    Alphabets a;
    for (const auto& [first, last] : kRanges) {
        QString block;
        for (char16_t c = first; c <= last; ++c) block += QChar(c);
        const std::vector<bool> ok = holdable(block, codePage);
        QString kept;
        for (qsizetype i = 0; i < block.size(); ++i)
            if (ok[i]) kept += block[i];
        if (kept.isEmpty()) continue;
        const int index = static_cast<int>(a.letters.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            a.where.insert(kept[i].unicode(), {index, static_cast<int>(i)});
        a.letters.push_back(kept);
    }
    return *byCodePage.insert(codePage, std::move(a));
}

constexpr qint64 kScrambleOffset = 0x35;

// Within an alphabet of m letters, letter i becomes (key + offset - i) mod m:
// applying the same key twice gives the text back.
QString scramble(Engine& e, const QString& argument) {
    const QStringList a = e.argumentValues(argument, 2);
    const qint64 key = wholeOf(a[1]);
    const Alphabets& alphabets = scrambleAlphabets();
    QString out = a[0];
    for (QChar& c : out) {
        const auto it = alphabets.where.constFind(c.unicode());
        if (it == alphabets.where.constEnd()) continue;
        const QString& letters = alphabets.letters[it->first];
        const qint64 m = letters.size();
        const qint64 mapped = ((key + kScrambleOffset - it->second) % m + m) % m;
        c = letters[mapped];
    }
    return out;
}

const FunctionEntry kFunctions[] = {
    {3, newLine},
    {4, tab},
    {5, leftPart},
    {6, rightPart},
    {7, middlePart},
    {8, dropLast},
    {9, replaceAll},
    {10, extractBetween},
    {11, itemOf},
    {12, lineOf},
    {13, trimBoth},
    {14, trimLeft},
    {15, trimRight},
    {16, codeOf},
    {17, characterOf},
    {18, upperCase},
    {19, lowerCase},
    {20, fullWidth},
    {21, halfWidth},
    {22, hiragana},
    {23, katakana},
    {24, furigana},
    {25, repeatText},
    {26, spaces},
    {27, howMany},
    {28, lineCount},
    {29, length},
    {30, findForward},
    {31, findBackward},
    {32, formatFunction},
    {33, dictionaryLookup},
    {35, patternReplace},
    {36, version},
    {37, programModified},
    {38, byteLength},
    {39, percent},
    {40, currency},
    {41, listCount},
    {42, keyState},
    {43, splitToList},
    {46, listSearch},
    {47, listPick},
    {48, title},
    {49, listRemove},
    {50, columnOf},
    {51, startKind},
    {52, scramble},
};

}  // namespace

void setKeyStateProbe(KeyStateProbe probe) {
    keyProbe = probe;
}

int keyStateCode(const QString& keyText) {
    if (keyText == kCrLf) return 13;
    if (keyText.size() == 1) {
        // Letters name their key whatever their case: the key codes of the
        // small letters belong to the numeric pad.
        const QChar c = keyText[0];
        if (c >= u'a' && c <= u'z') return c.toUpper().unicode();
        return c.unicode();
    }
    return static_cast<int>(wholeOf(keyText));
}

void registerTextFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
}

}  // namespace vel
