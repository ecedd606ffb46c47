// File statements that write texts: saving (plain, CSV, EUC-JP, ISO-2022-JP,
// pictures), adding to a file, and changing a file's attributes.
#include "statements/files.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "core/engine.h"
#include "platform/jis_codec.h"
#include "platform/safe_write.h"
#include "platform/text_file.h"
#include "platform/textcodec.h"
#include "statements/csv_text.h"

namespace vel {

namespace {

bool isEncodingWord(const QString& word, const char16_t* wide, const char* narrow) {
    return word == QString::fromUtf16(wide) ||
           word.compare(QLatin1String(narrow), Qt::CaseInsensitive) == 0;
}

bool isCsvPath(const QString& path) {
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

// The bytes of a text in the encoding a で word names. A word we do not know,
// or a character the encoding cannot hold, is reported (203) and gives false.
bool encodeForSaving(Engine& e, const QString& text, const QString& word, const QString& rawPath,
                     QByteArray* bytes) {
    const QString w = trimBlanks(word);
    QString bad;
    bool ok = true;
    if (w.isEmpty()) {
        encodeForFile(text, FileEncoding::Neutral, bytes);
    } else if (isEncodingWord(w, u"ＥＵＣ", "EUC")) {
        ok = encodeEucJp(text, bytes, &bad);
    } else if (isEncodingWord(w, u"ＪＩＳ", "JIS")) {
        ok = encodeIso2022Jp(text, bytes, &bad);
    } else {
        e.reportError(203, kStyleError, rawPath + kCrLf + w);
        return false;
    }
    if (!ok) e.reportError(203, kStyleError, rawPath + kCrLf + w + u' ' + bad);
    return ok;
}

}  // namespace

bool reportWriteResult(Engine& e, const WriteResult& r, const QString& rawPath) {
    if (r.ok()) return true;
    if (r.outcome == WriteOutcome::BadPlace)
        e.reportError(202, kStyleError, rawPath);
    else
        e.reportError(203, kStyleError, rawPath + kCrLf + r.reason);
    return false;
}

bool saveTextFile(Engine& e, const QString& text, const QString& encodingWord,
                  const QString& rawPath) {
    QByteArray bytes;
    if (!encodeForSaving(e, text, encodingWord, rawPath, &bytes)) return false;
    return reportWriteResult(e, writeFileSafely(normalisePath(rawPath), bytes), rawPath);
}

namespace {

// «内容を「ファイル」へ保存», «ピクチャー１を「絵.png」へ保存», «…を「a.txt」へＥＵＣで保存»
void save(Engine& e) {
    const QString means = e.extractParticleOperand(QStringLiteral("で"));
    const QString name = e.objectOperand;
    const QString path = e.evaluateValue(e.targetOperand);
    if (!e.guard()) return;
    if (e.objects().savePicture(name, path) >= 0) return;
    QString text = e.evaluateValue(name);
    // A list saved as CSV gets its separators back inside quoted fields, so
    // other programs read the same fields the script had.
    if (isCsvPath(path)) text = listToCsvText(text);
    saveTextFile(e, text, means, path);
}

// Converts the engine's CR LF line ends to the file's own.
QString withLineEnds(const QString& text, const TextFileForm& form) {
    if (!form.lfOnly) return text;
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    return t;
}

// Adds the text as a new last line, in place: the file is never read whole.
void appendLine(Engine& e, const QString& text, const QString& rawPath) {
    const QString path = normalisePath(rawPath);
    const QString bad = unwritableReason(path);
    if (!bad.isEmpty()) {
        e.reportError(202, kStyleError, rawPath);
        return;
    }
    const TextFileForm form = sampleTextFile(path);
    QString add = withLineEnds(text, form);
    if (!form.endsWithBreak) add.prepend(form.lfOnly ? QStringLiteral("\n") : kCrLf);
    QByteArray bytes;
    if (!encodeForFile(add, form.encoding, &bytes)) {
        e.reportError(203, kStyleError, rawPath + kCrLf + systemCodePage());
        return;
    }
    reportWriteResult(e, appendToFile(path, bytes), rawPath);
}

// Replaces line `n` (1-based), or adds the text as a new last line when the
// file is shorter; a final line break stays and makes no empty last line.
void replaceLine(Engine& e, const QString& text, const QString& rawPath, int n) {
    const QString path = normalisePath(rawPath);
    QByteArray old;
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        e.reportError(203, kStyleError, rawPath + kCrLf + QStringLiteral("not an ordinary file"));
        return;
    }
    if (QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            e.reportError(202, kStyleError, rawPath);
            return;
        }
        old = f.readAll();
    }
    const TextFileForm form = formOfBytes(old);
    QString content = decodeTextFileBytes(old);
    const bool finalBreak = content.endsWith(kCrLf);
    if (finalBreak) content.chop(2);
    QStringList lines = content.isEmpty() && old.isEmpty() ? QStringList() : content.split(kCrLf);
    if (lines.size() < n)
        lines << text;
    else
        lines[n - 1] = text;
    QString result = lines.join(kCrLf);
    if (finalBreak) result += kCrLf;
    QByteArray bytes;
    if (!encodeForFile(withLineEnds(result, form), form.encoding, &bytes)) {
        e.reportError(203, kStyleError, rawPath + kCrLf + systemCodePage());
        return;
    }
    reportWriteResult(e, writeFileSafely(path, bytes), rawPath);
}

// «「行」を「a.txt」へ追加保存», «「行」を「a.txt」の３行目へ追加保存»
void addSave(Engine& e) {
    QString text = e.evaluateValue(e.objectOperand);
    const QString target = e.targetOperand;
    const int no = findLastTopLevel(target, QStringLiteral("の")) - 1;  // 1-based, 0 none
    const bool lineForm = no >= 0 && target.mid(no + 1).contains(QStringLiteral("行目"));
    const QString path = e.evaluateValue(lineForm ? target.left(no) : target);
    int n = 0;
    if (lineForm) {
        const auto number = parseNumber(e.evaluateValue(dropRight(target.mid(no + 1), 2)));
        n = number ? toInt32(*number) : 0;
        if (n <= 0) {
            e.reportError(QStringLiteral("行番号が正しくありません"), kStyleWarning, target);
            return;
        }
    }
    if (!e.guard()) return;
    if (isCsvPath(path)) text = unescapeSeparators(text);
    if (lineForm)
        replaceLine(e, text, path, n);
    else
        appendLine(e, text, path);
}

// The attribute bits a «ファイル属性変更» operand names; -1 when it names none.
int attributeBits(Engine& e, const QString& operand) {
    if (trimBlanks(operand) == QStringLiteral("0")) return 0;
    const auto n = parseNumber(e.evaluateWithTable(204, operand));
    if (!n || *n != static_cast<int>(*n) || *n < 0 || *n > 255) return -1;
    return static_cast<int>(*n);
}

// «「a.txt」を読み取り専用ファイルにファイル属性変更»: read-only takes every
// write bit away; without it the owner may write again. The other bits have
// no form on this system.
void changeAttributes(Engine& e) {
    const int bits = attributeBits(e, e.targetOperand);
    if (bits < 0) {
        e.reportError(QStringLiteral("取得したい属性を指定して下さい"), kStyleWarning,
                      e.targetOperand);
        return;
    }
    const QString raw = e.evaluateValue(e.objectOperand);
    const QString path = normalisePath(raw);
    if (!e.guard()) return;
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0) {
        e.reportError(201, kStyleError, raw);
        return;
    }
    mode_t mode = st.st_mode & 07777;
    mode = (bits & 1) ? (mode & ~0222) : (mode | S_IWUSR);
    if (::chmod(name.constData(), mode) != 0)
        e.reportError(
            QStringLiteral("「%1」を%2できませんでした。").arg(raw, QStringLiteral("属性変更")) +
                kCrLf + QString::fromLocal8Bit(strerror(errno)),
            kStyleError);
}

const StatementEntry kStatements[] = {{13, save}, {14, addSave}, {404, changeAttributes}};

}  // namespace

void registerFileHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
