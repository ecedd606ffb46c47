// The program model and the run loop: preparing the lines of a script, the
// procedure index, the walk over the main program and the procedure runner.
#include <QDir>

#include "core/engine.h"
#include "platform/settings_store.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

const QString kProcedureHead = QStringLiteral("手順は");
const QString kEnd = QStringLiteral("終わり");

bool isProcedureHeading(const QString& line) {
    return line.size() > 4 && line.startsWith(kProcedureHead) &&
           (line[3] == QChar(0x3000) || line[3] == u' ');
}

}  // namespace

bool Engine::runFile(const QString& fileName, qint32 accessNumber, bool continueRun) {
    programPath = fileName;
    QString text;
    if (!readTextFile(fileName, &text)) {
        reportError(201, kStyleError, fileName);
        return false;
    }
    run(text, accessNumber, fileName, continueRun);
    return true;
}

void Engine::run(const QString& programText, qint32 accessNumber, const QString& path,
                 bool continueRun) {
    QuenSys settings;
    const QString sec =
        trimBlanks(settings.getQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("True")));
    securitySetting = readTruthValue(sec);
    securityAsks = sec.compare(QStringLiteral("ask"), Qt::CaseInsensitive) == 0 ||
                   sec == QStringLiteral("確認");
    if (accessNumber == accessNumberOfToday()) trustedRun = true;

    if (!continueRun) {
        if (!path.isEmpty()) {
            programPath = path;
            const QString folder = folderOf(QDir(normalisePath(path)).absolutePath());
            if (!folder.isEmpty()) QDir::setCurrent(folder);
        }
        resetRunState();
    }
    ui_->processEvents();

    QString text = programText;
    text.remove(u'\t');
    text += kCrLf;
    text.replace(QStringLiteral("\r\nおわり\r\n"), QStringLiteral("\r\n終わり\r\n"));
    // A second pass catches two "おわり" lines in a row, which share a line break.
    text.replace(QStringLiteral("\r\nおわり\r\n"), QStringLiteral("\r\n終わり\r\n"));
    programLines = text.split(kCrLf);
    prepareLines();
    computeBlockDepth();
    buildProcedureTable();

    const int bound = programLines.size() - 1;
    bool outside = true;
    for (int i = 0; i <= bound;) {
        lineIndexMain = i;
        const QString& line = programLines[i];
        const bool heading = line.startsWith(kProcedureHead);
        if (heading) outside = false;
        if (outside && !line.isEmpty() && !line.endsWith(u'：')) runComnd(line);
        if (programLines.value(i).startsWith(kEnd)) outside = true;
        i = lineIndexMain + 1;
        if (stopRequested) break;
    }

    if (continueRun) {
        stopRequested = false;
    } else {
        endCleanup();
    }
    runState = 1;
}

void Engine::prepareLines() {
    QString pending;
    int groupStart = -1;
    for (int j = 0; j < programLines.size(); ++j) {
        QString line = programLines[j];
        int cut = findTopLevel(0, line, QStringLiteral("’"));
        if (cut == 0) cut = findTopLevel(0, line, QStringLiteral("'"));
        if (cut > 0) line = line.left(cut - 1);
        const QString trimmedRight = trimRightBlanks(line);
        if (trimmedRight.endsWith(u'、')) {
            if (groupStart < 0) groupStart = j;
            pending += groupStart == j ? trimmedRight : trimBlanks(trimmedRight);
            programLines[j].clear();
            continue;
        }
        if (groupStart >= 0) {
            programLines[groupStart] = pending + trimBlanks(line);
            pending.clear();
            groupStart = -1;
            programLines[j].clear();
            continue;
        }
        programLines[j] = trimBlanks(line);
    }
    // A group still open at the end is dropped; its lines stay empty.
}

void Engine::buildProcedureTable() {
    procedureTable.clear();
    for (int i = 0; i < programLines.size(); ++i) {
        const QString& line = programLines[i];
        if (!isProcedureHeading(line)) continue;
        const QString rest = line.mid(4);
        Procedure p;
        const int bracket = rest.indexOf(u'（');
        if (bracket >= 0) {
            QString params = rest.mid(bracket);
            params = stripEnclosing(params, u'（', u'）');
            params.replace(u'、', u',');
            params.replace(u'，', u',');
            p.parameters = params;
            p.name = rest.left(bracket);
        } else {
            p.name = rest;
        }
        p.firstLine = i + 1;
        procedureTable.remove(p.name);
        procedureTable.add(p.name, p);
    }
}

bool Engine::procedureCall(const QString& name, QObject* source) {
    const Procedure* found = procedureTable.find(name);
    if (!found) return false;
    const Procedure proc = *found;
    // A runaway recursion ends with a report instead of exhausting the stack.
    if (callDepth_ >= kMaxCallDepth) {
        reportError(QStringLiteral("手順の呼び出しが深すぎます。\\n%1"), kStyleError, name);
        stopRequested = true;
        return true;
    }
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } depthGuard(callDepth_);
    if (source) objects_->procedureSource(source);

    KeyMap<QString> savedLocals = std::move(localVariables);
    localVariables = KeyMap<QString>();

    if (!proc.parameters.isEmpty()) {
        const QStringList items = proc.parameters.split(u',');
        QStringList particles;
        for (const QString& item : items) {
            const int close = item.indexOf(u'］');
            QString particle;
            if (close < 0) {
                reportError(QStringLiteral("引数の指定が正しくありません。"), kStyleWarning);
                particle = item;
            } else {
                particle = trimBlanks(item.mid(close + 1));
            }
            if (particle == QStringLiteral("に")) particle = QStringLiteral("へ");
            particles << particle;
        }
        const QStringList operands = extractParticleOperands(particles);
        for (int k = 0; k < items.size(); ++k) {
            const QString& item = items[k];
            const int open = item.indexOf(u'［');
            const int close = item.indexOf(u'］');
            const QString paramName =
                (open >= 0 && close > open) ? item.mid(open + 1, close - open - 1) : item;
            const QString operand = operands.value(k);
            localVariables.set(paramName, operand.isEmpty() ? QString() : evaluateValue(operand));
        }
    }

    bool restoreNamed = false;
    QString rememberedNamed;
    if (foldKey(verb) == foldKey(proc.name) && !objectOperand.isEmpty()) {
        restoreNamed = true;
        rememberedNamed = getVariable(proc.name);
        setVariable(proc.name, evaluateList(objectOperand, true));
    }

    QObject* savedEvent = eventObject;
    QObject* savedCurrent = currentObject;
    const int savedCell = lineIndexProc;
    eventObject = source;

    for (int i = proc.firstLine; i < programLines.size();) {
        QString& line = programLines[i];
        if (stopRequested || leaveProcedure || line == kEnd) break;
        lineIndexProc = i;
        if (!line.isEmpty() && !line.endsWith(u'：')) runComnd(programLines[i]);
        if (jumpTaken) {
            i = lineIndexProc + 1;
            jumpTaken = false;
        } else {
            ++i;
        }
    }

    leaveProcedure = false;
    if (!stopRequested) lineIndexProc = savedCell;
    if (restoreNamed) {
        if (rememberedNamed == kNotFound)
            deleteVariable(proc.name);
        else
            setVariable(proc.name, rememberedNamed);
    }
    localVariables = std::move(savedLocals);
    eventObject = savedEvent;
    currentObject = savedCurrent;
    return true;
}

}  // namespace vel
