// Error reporting and the security gate. Every error of a running script goes
// through reportError, which obeys the error mode the script chose.
#include "core/engine.h"
#include "core/program.h"

namespace vel {

// The include map has an entry per included file ("start,file"): the lines
// after `start` belong to that file. Lines the program added for a statement
// (a declared library function) have an entry whose name starts with \x01 and
// holds the place of the statement that added them.
QString placeOfLine(const Engine& e) {
    const int current = e.currentLine();
    QString fileName;
    int line = current + 1;
    for (const QString& entry : e.includeMap.split(kCrLf, Qt::SkipEmptyParts)) {
        const int comma = entry.indexOf(u',');
        if (comma < 0) continue;
        const int start = entry.left(comma).toInt();
        if (start < current) {
            fileName = entry.mid(comma + 1);
            line = fileName.isEmpty() ? current + 1 : current - start;
        }
    }
    if (fileName.startsWith(QChar(1))) return fileName.mid(1);
    return fileName.isEmpty() ? QString::number(line) : fileName + u' ' + QString::number(line);
}

QString addedLinesEntry(int start, const QString& place) {
    return QString::number(start) + u',' + QChar(1) + place + kCrLf;
}

int Engine::reportError(const QString& messageOrNumber, int style, const QString& detail,
                        const QString& altDetail) {
    QString message;
    if (auto n = parseNumber(messageOrNumber)) {
        errorNumber = toInt32(*n);
        message = vocab_.tableValue(106, QString::number(errorNumber));
    } else {
        message = messageOrNumber;
        errorNumber = 0;
    }
    message.replace(QStringLiteral("%1"), detail);
    message.replace(QStringLiteral("%d"), pendingPlatformError);
    pendingPlatformError.clear();
    message.replace(QStringLiteral("\\n"), kCrLf);
    lastErrorMessage = message;

    if (errorMode == ErrorMode::Procedure) {
        errorMode = ErrorMode::InProcedure;
        procedureCall(errorProcedure);
        errorMode = ErrorMode::Procedure;
        return 0;
    }
    int buttons = 0;
    if (errorMode == ErrorMode::Show) {
        errorWord = altDetail.isEmpty() ? detail : altDetail;
        buttons = kStyleOkCancel;
    }
    if (startMode != StartMode::Packed) {
        message += kCrLf + QStringLiteral("［") + placeOfLine(*this) +
                   QStringLiteral("行目　エラー番号") + QString::number(errorNumber) +
                   QStringLiteral("］");
    }
    if (runState == RunState::Running && stopRequested) return 0;
    ++errorCount_;
    const int answer = ui_->errorBox(message, programTitle, style | buttons);
    if (answer == kCancel) {
        stopRequested = true;
        endCleanup();
        runState = RunState::StoppedByError;
    }
    return answer;
}

bool Engine::confirmStatement() {
    if (securitySetting) return true;
    // No refuses quietly: the user has just said so. No is the default button
    // (0x100), so a question nobody answers refuses.
    if (securityAsks)
        return ui_->messageBox(
                   QStringLiteral("次の命令を実行しますか？\r\nこの命令を実行しますか？\r\n") +
                       plainStatementText(),
                   programTitle, kStyleYesNo | kStyleWarning | 0x100) == kYes;
    reportError(99, kStyleError, plainStatementText());
    return false;
}

namespace {

// «エラーは、表示|続ける|無視|手順名»
void errorItem(Engine& e) {
    const QString mode = e.objectOperand;
    if (mode == QStringLiteral("表示")) {
        e.errorMode = ErrorMode::Show;
    } else if (mode == QStringLiteral("続ける")) {
        e.errorMode = ErrorMode::Continue;
    } else if (mode == QStringLiteral("無視")) {
        e.errorMode = ErrorMode::Procedure;
    } else {
        e.errorMode = ErrorMode::Procedure;
        e.errorProcedure = mode;
    }
}

// «エラー番号», «エラーメッセージ»: what the last report said, for error procedures.
QString lastErrorNumber(Engine& e, const QString&) {
    return QString::number(e.errorNumber);
}
QString lastErrorText(Engine& e, const QString&) {
    return e.lastErrorMessage;
}

const StatementEntry kSystemItems[] = {{9, errorItem}};
const FunctionEntry kFunctions[] = {{218, lastErrorText}, {219, lastErrorNumber}};

}  // namespace

void registerErrorHandlers(HandlerTables& t) {
    t.addSystemItems(kSystemItems);
    t.addFunctions(kFunctions);
}

}  // namespace vel
