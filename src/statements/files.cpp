// File statements: saving texts and pictures.
#include "statements/files.h"

#include <QFileInfo>
#include <QSaveFile>

#include "core/engine.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

bool isEncodingWord(const QString& word, const char16_t* wide, const char* narrow) {
    return word == QString::fromUtf16(wide) ||
           word.compare(QLatin1String(narrow), Qt::CaseInsensitive) == 0;
}

// The bytes of a text in the named encoding; false for a word we do not know.
bool encodeForSaving(const QString& text, const QString& word, QByteArray* bytes) {
    const QString w = trimBlanks(word);
    if (w.isEmpty()) {
        *bytes = toSystemCodePage(text);
        return true;
    }
    if (isEncodingWord(w, u"ＥＵＣ", "EUC")) {
        // EUC-JP files end their lines with LF alone.
        QString lf = text;
        lf.remove(u'\r');
        *bytes = encodeText(lf, QStringLiteral("EUC-JP"));
        return true;
    }
    if (isEncodingWord(w, u"ＪＩＳ", "JIS")) {
        *bytes = encodeText(text, QStringLiteral("ISO-2022-JP"));
        return true;
    }
    return false;
}

}  // namespace

bool saveTextFile(Engine& e, const QString& text, const QString& encodingWord,
                  const QString& rawPath) {
    QByteArray bytes;
    if (!encodeForSaving(text, encodingWord, &bytes)) return false;
    const QString path = normalisePath(rawPath);
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty()) {
        e.reportError(202, kStyleError, rawPath);
        return false;
    }
    // Written beside the old file and put in its place only when complete, so
    // a failure never leaves a half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        e.reportError(203, kStyleError, rawPath + kCrLf + file.errorString());
        return false;
    }
    return true;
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
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) text = listToCsv(text);
    saveTextFile(e, text, means, path);
}

const StatementEntry kStatements[] = {{13, save}};

}  // namespace

void registerFileHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
