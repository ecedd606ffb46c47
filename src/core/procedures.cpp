// Statements around procedure calls: declaring new statement words, running
// another script as a sub-program, including a procedure library, and calling
// functions of shared libraries.
#include <QFileInfo>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/program.h"
#include "platform/ffi_call.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

const QString kProcedureEnd = QStringLiteral("終わり");
const QString kStop = QStringLiteral("終了");
// Scripts that run themselves with "実行" end here with a report.
constexpr int kMaxSubPrograms = 200;

// «「ライブラリの関数」を新語として宣言», «「表示」を見せろとして宣言»
void declare(Engine& e) {
    const QString operand = e.objectOperand;
    QString word = trimBlanks(e.extractParticleOperand(QStringLiteral("として")));
    if (word.isEmpty()) word = trimBlanks(e.extractParticleOperand(QStringLiteral("と")));
    if (word.isEmpty() || operand.isEmpty()) {
        // A declaration without its new word or its meaning cannot do anything.
        e.reportError(35, kStyleInfo);
        return;
    }
    const xxCmdData* existing = e.vocabulary().statementTable().find(word);
    // A word whose handler is kept back counts as the statement it is.
    if (existing && !existing->statement && e.provideHandlers())
        existing = e.vocabulary().statementTable().find(word);

    if (operand.contains(u'の')) {
        // A library function: a procedure of the new word calls it with the
        // caller's operand as its arguments and keeps the result in "それ".
        if (existing) {
            e.reportError(605, kStyleWarning);
            return;
        }
        const QStringList lines = {kStop, QStringLiteral("手順は　") + word,
                                   operand + u'で' + word + QStringLiteral("を呼び出せ"),
                                   word + QStringLiteral("は　それ"), kProcedureEnd};
        if (const int at = e.declaredLine(word); at >= 0) {
            // Declaring the word again replaces its lines: the program does
            // not grow with every declaration.
            for (int k = 0; k < lines.size(); ++k) e.programLines[at + k] = lines[k];
        } else {
            const int stopLine = e.programLines.size();
            e.programLines << lines;
            e.setDeclaredLine(word, stopLine);
            // These lines come from no file: an error inside them names the
            // line that declared the word.
            e.includeMap += addedLinesEntry(stopLine, placeOfLine(e));
        }
        e.programChanged();
        return;
    }

    if (existing && existing->statement) {
        e.reportError(605, kStyleWarning);
        return;
    }
    auto meaning = [&]() -> const xxCmdData* {
        for (const auto& entry : e.vocabulary().statementTable().entries())
            if (entry.alive && !entry.name.isEmpty() && operand.contains(entry.name))
                return &entry.value;
        return nullptr;
    };
    const xxCmdData* meant = meaning();
    if (meant && !meant->statement && e.provideHandlers()) meant = meaning();
    if (meant && meant->statement) e.addAlias(word, meant->statement);
}

// Passes every box on to the host's interface and notes whether the user
// stopped the program from an error report.
class StopWatchUi : public UiHost {
  public:
    explicit StopWatchUi(UiHost& inner) : inner_(inner) {}
    bool stopped = false;
    int messageBox(const QString& text, const QString& title, int style) override {
        return inner_.messageBox(text, title, style);
    }
    int errorBox(const QString& text, const QString& title, int style) override {
        const int answer = inner_.errorBox(text, title, style);
        if (answer == kCancel) stopped = true;
        return answer;
    }
    bool inputBox(const QString& prompt, const QString& title, const QString& initial,
                  QString* answer) override {
        return inner_.inputBox(prompt, title, initial, answer);
    }
    void processEvents() override { inner_.processEvents(); }
    void setApplicationTitle(const QString& title) override { inner_.setApplicationTitle(title); }

  private:
    UiHost& inner_;
};

// «「ファイル」を実行»: runs another script with the variables, objects and
// settings of this one; "終了" there ends only the sub-program.
void runSubProgram(Engine& e) {
    const QString file = e.evaluateValue(e.objectOperand);
    QString text;
    if (!readTextFile(file, &text)) {
        e.reportError(201, kStyleError, file);
        return;
    }
    runNestedProgram(e, text, file);
}

}  // namespace

void runNestedProgram(Engine& e, const QString& text, const QString& file) {
    // The sub-program has its own lines: it starts on its own main cell, and
    // its errors name its file and its own line numbers.
    if (e.subProgramDepth() >= kMaxSubPrograms) {
        e.reportError(QStringLiteral("実行の入れ子が深すぎます。\\n%1"), kStyleError, file);
        return;
    }
    Engine::SavedProgram saved = e.saveProgram();
    e.lineIndexMain = 0;
    e.lineIndexProc = 0;
    e.includeMap = file.isEmpty() ? QString() : QStringLiteral("-1,") + file + kCrLf;
    UiHost& host = e.ui();
    StopWatchUi watch(host);
    e.setUiHost(&watch);
    e.enterSubProgram();
    e.run(text, 0, file, true);
    e.leaveSubProgram();
    e.setUiHost(&host);
    e.restoreProgram(std::move(saved));
    // Cancel in an error report stops the whole program, not only the
    // sub-program whose end clears the stop.
    if (watch.stopped) {
        e.stopRequested = true;
        e.runState = RunState::StoppedByError;
    }
}

namespace {

// Apostrophes that stand outside 「」 and （） mark comments; inside them they
// are part of a text and stay as written.
QString wideCommentMarks(const QString& line) {
    QString out = line;
    int quotes = 0, brackets = 0;
    for (QChar& c : out) {
        if (c == u'「') {
            ++quotes;
        } else if (c == u'」') {
            if (quotes > 0) --quotes;
        } else if (c == u'（') {
            ++brackets;
        } else if (c == u'）') {
            if (brackets > 0) --brackets;
        } else if (c == u'\'' && quotes == 0 && brackets == 0) {
            c = u'’';
        }
    }
    return out;
}

// «「ライブラリ」を参照»: the file's procedures become callable.
void include(Engine& e) {
    const QString file = e.evaluateValue(e.objectOperand);
    QString text;
    if (!readTextFile(file, &text)) {
        e.reportError(201, kStyleWarning, file);
        return;
    }
    // A library is included once: including it again adds nothing new.
    if (!e.markIncluded(QFileInfo(normalisePath(file)).absoluteFilePath())) return;
    text.remove(u'\t');
    QStringList lines = text.split(kCrLf);
    for (int i = 0; i < lines.size(); ++i) {
        lines[i] = wideCommentMarks(lines[i]);
        // "おわり" alone ends a procedure in an included file as in the program.
        if (i > 0 && lines[i] == QStringLiteral("おわり")) lines[i] = kProcedureEnd;
    }
    // The "終了" line before the file keeps the top level from running into it;
    // the map entry makes errors name the file and count its lines from 1.
    e.includeMap += QString::number(e.programLines.size()) + u',' + file + kCrLf;
    e.programLines << kStop << lines;
    e.prepareLines();
    e.programChanged();
}

// Names in a library call's argument list that can take a value back: plain
// variable names and array elements, not texts, numbers, expressions,
// functions, constants, procedures or object properties.
bool isWritableName(Engine& e, const QString& raw) {
    if (raw.isEmpty() || isQuoted(raw) || isNumeric(raw)) return false;
    static const QString kNotInNames = QStringLiteral("＆［「」＋－＊×／÷＾％￥+*/^%\\");
    for (QChar c : raw)
        if (kNotInNames.contains(c)) return false;
    QString name = raw;
    int open = raw.indexOf(u'（');
    if (open < 0) open = raw.indexOf(u'(');
    if (open == 0) return false;
    if (open > 0) name = raw.left(open);
    if (e.getVariable(name) != kNotFound) return true;
    if (e.callFunction(name, QString(), false, true) != kNotFound) return false;
    if (e.procedureTable.contains(name)) return false;
    return !name.contains(u'の');
}

// «「ライブラリの関数」で名前を呼び出せ»: the arguments are the comma list in "それ".
void callLibrary(Engine& e) {
    if (!e.guard()) return;
    const QString target = e.evaluateValue(e.extractParticleOperand(QStringLiteral("で")));
    const int no = target.indexOf(u'の');
    const QString library = no < 0 ? target : target.left(no);
    const QString function = no < 0 ? QString() : target.mid(no + 1);

    QStringList raws;
    if (!trimBlanks(e.lastResult).isEmpty()) raws = splitTopLevel(e.lastResult);
    std::vector<ForeignArgument> arguments;
    std::vector<bool> writeBack;
    for (QString& raw : raws) {
        raw = trimBlanks(raw);
        const QString value = e.evaluateValue(raw);
        ForeignArgument a;
        const auto number = parseNumber(value);
        if (number && !isQuoted(raw)) {
            a.number = toInt32(*number);
        } else {
            a.isText = true;
            a.text = toSystemCodePage(value).toStdString();
        }
        // A number passed by value cannot change; only text buffers come back.
        writeBack.push_back(a.isText && isWritableName(e, raw));
        arguments.push_back(std::move(a));
    }

    std::int32_t result = 0;
    const ForeignCallStatus status = callForeignFunction(
        library.toLocal8Bit().toStdString(), function.toStdString(), arguments, &result);
    e.lastResult = QString::number(result);
    switch (status) {
        case ForeignCallStatus::LibraryMissing:
            e.reportError(601, kStyleWarning, library);
            return;
        case ForeignCallStatus::FunctionMissing:
            e.reportError(602, kStyleWarning, function);
            return;
        case ForeignCallStatus::CallFailed:
            e.reportError(604, kStyleInfo);
            return;
        case ForeignCallStatus::Ok:
            break;
    }
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        if (!writeBack[k]) continue;
        const QByteArray bytes = QByteArray::fromStdString(arguments[k].text);
        e.setVariable(raws[static_cast<int>(k)], fromSystemCodePage(bytes));
    }
}

// «それ»: the result the last call left.
QString lastResult(Engine& e, const QString&) {
    return e.lastResult;
}

const FunctionEntry kFunctions[] = {{34, lastResult}};

const StatementEntry kStatements[] = {
    {32, declare},
    {33, runSubProgram},
    {34, include},
    {35, callLibrary},
};

}  // namespace

void registerProcedureHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addFunctions(kFunctions);
}

}  // namespace vel
