// The engine: one object per process that owns all run-time state of a script
// run. The language core links QtCore only; windows, dialogs and drawing reach
// it through the UiHost and ObjectLayer interfaces that the Qt layer (or a
// console, or a test) implements.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/conditions.h"
#include "core/keymap.h"
#include "core/textops.h"
#include "core/vocabulary.h"

namespace vel {

class Engine;

// Message-box styles (the platform's flag values).
enum Style : int {
    kStyleOk = 0,
    kStyleOkCancel = 1,
    kStyleYesNoCancel = 3,
    kStyleYesNo = 4,
    kStyleError = 16,
    kStyleQuestion = 32,
    kStyleWarning = 48,
    kStyleInfo = 64,
};

// Button codes returned by message boxes.
enum Button : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

// What the engine needs from the user interface.
class UiHost {
  public:
    virtual ~UiHost() = default;
    // A message box with the style's icon and buttons; returns the button code.
    virtual int messageBox(const QString& text, const QString& title, int style) = 0;
    // An error report; returns kOk or kCancel.
    virtual int errorBox(const QString& text, const QString& title, int style) = 0;
    // An input box; false when the user cancelled.
    virtual bool inputBox(const QString& prompt, const QString& title, const QString& initial,
                          QString* answer) = 0;
    // Lets pending window events run once.
    virtual void processEvents() {}
    // The application's title as the desktop shows it.
    virtual void setApplicationTitle(const QString&) {}
};

// What the engine needs from the object layer (windows and controls).
class ObjectLayer {
  public:
    virtual ~ObjectLayer() = default;
    // A fresh main window per run; unloads every window of the last run.
    virtual void resetObjects() {}
    // Reads «object の property» (the whole text); kNotFound when it names none.
    virtual QString readProperty(const QString& text, bool quiet) {
        (void)text;
        (void)quiet;
        return kNotFound;
    }
    // True while "ついて" has named a default object: property phrases without
    // "の" then address it.
    virtual bool hasDefaultObject() { return false; }
    // True when «object の property» names a property that can be set.
    virtual bool isSettableProperty(const QString& name) {
        (void)name;
        return false;
    }
    virtual void writeProperty(const QString& name, const QString& rawValue) {
        (void)name;
        (void)rawValue;
    }
    virtual bool objectExists(const QString& name) {
        (void)name;
        return false;
    }
    // The window or control a script name designates (its Qt widget); nullptr
    // when there is none.
    virtual QObject* findObject(const QString& name) {
        (void)name;
        return nullptr;
    }
    // The window statements without an object act on.
    virtual QObject* currentWindow() { return nullptr; }
    // Saves the picture of the window, picture or image object a script name
    // designates: 1 saved, 0 failed (reported), -1 the name is no such object.
    virtual int savePicture(const QString& name, const QString& path) {
        (void)name;
        (void)path;
        return -1;
    }
    // The window or picture object drawing statements draw on.
    virtual QObject* drawingTarget() { return currentWindow(); }
    virtual void setDrawingTarget(QObject* target) { (void)target; }
    // Shows (creating when missing) the window of that name; false on failure.
    virtual bool showWindow(const QString& name, bool modal, bool topmost) {
        (void)name;
        (void)modal;
        (void)topmost;
        return false;
    }
    // Offers an unknown verb to a browser control named by the object operand.
    virtual bool offerBrowserCommand(const QString& objectOperand, const QString& verb) {
        (void)objectOperand;
        (void)verb;
        return false;
    }
    // A procedure runs for this event source; a window becomes the current one.
    virtual void procedureSource(QObject* source) { (void)source; }
    virtual void installMessageHooks() {}
    virtual void endCleanup() {}
};

// A procedure index entry: its parameter list and first body line.
struct Procedure {
    QString name;
    QString parameters;
    int firstLine = 0;
};

// One token of a postfix arithmetic expression: an operator, a number, or an
// operand to evaluate when the expression runs.
struct ArithToken {
    QString text;
    double value = 0;
    char16_t op = 0;  // one of + - * / ^ % \ ; 0 for operands
    bool number = false;
};

// One parsed statement, as the parser leaves it in the operand slots.
struct ParsedStatement {
    int kind = 0;
    QString verb, objectOperand, targetOperand, statementText;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- hosts and handler groups
    void setUiHost(UiHost* ui) { ui_ = ui; }
    UiHost& ui() { return *ui_; }
    void setObjectLayer(ObjectLayer* layer) { objects_ = layer ? layer : &noObjects_; }
    ObjectLayer& objects() { return *objects_; }
    // Adds a handler group (its registration function fills the tables).
    void addHandlers(void (*registrar)(HandlerTables&));
    // Subsystems hook their own state into the run reset and the end clean-up.
    void onReset(std::function<void(Engine&)> fn) { resetHooks_.push_back(std::move(fn)); }
    void onEndCleanup(std::function<void(Engine&)> fn) { cleanupHooks_.push_back(std::move(fn)); }
    Vocabulary& vocabulary() { return vocab_; }

    // ---- running
    void run(const QString& programText, qint32 accessNumber, const QString& programPath,
             bool continueRun);
    // Reads a script file and runs it; false (after error 201) when it cannot be read.
    bool runFile(const QString& fileName, qint32 accessNumber, bool continueRun);
    static qint32 accessNumberOfToday();
    void runComnd(const QString& statement);
    int parse(const QString& statement);
    QStringList extractParticleOperands(const QStringList& words);
    // The text form: words and operands joined with TAB; the verb becomes the
    // last part of the statement text.
    QString extractParticleOperandsText(const QString& tabWords);
    QString extractParticleOperand(const QString& word) {
        return extractParticleOperands({word}).value(0);
    }
    bool procedureCall(const QString& name, QObject* source = nullptr);
    void prepareLines();
    void buildProcedureTable();
    void resetRunState();
    void endCleanup();
    // Runs the lines after `from` up to but excluding `end` as a block body (used
    // by block statements); honours the jump and leave flags.
    int& currentLineCell() { return lineIndexProc != 0 ? lineIndexProc : lineIndexMain; }
    int currentLine() const { return lineIndexProc != 0 ? lineIndexProc : lineIndexMain; }
    // Lets window events run, as waiting statements do.
    void processEvents() { ui_->processEvents(); }

    // ---- values
    QString evaluateValue(const QString& text);
    double evaluateNumber(const QString& text) { return toNumber(evaluateValue(text)); }
    double evaluateArithmetic(const QString& text);
    QStringList splitArguments(const QString& text, bool evaluate);
    QString evaluateList(const QString& text, bool evaluate);
    QString evaluateWithTable(int tableId, const QString& text);
    // Calls a built-in function or gives a named constant; kNotFound when neither.
    QString callFunction(const QString& name, const QString& argument, bool hasArgument,
                         bool testOnly = false);
    qint32 parseColour(const QString& text);
    static QString colourText(qint32 colour);
    // The message-box style a style text names (table 201 names may be combined).
    int resolveStyle(const QString& styleText);

    // ---- variables
    QString getVariable(const QString& name) const;
    void setVariable(const QString& name, const QString& value);
    void deleteVariable(const QString& name);
    QString readElement(const QString& value, const QString& indexText, const QString& name);
    // Elements of an array text: column 0 splits all of it at ",", column n > 0
    // takes the n-th element of every row.
    static QStringList arrayElements(const QString& arrayText, int column);

    // ---- errors and security
    int reportError(const QString& messageOrNumber, int style, const QString& detail = QString(),
                    const QString& altDetail = QString());
    int reportError(int number, int style, const QString& detail = QString()) {
        return reportError(QString::number(number), style, detail);
    }
    bool confirmStatement();
    // The guard of statements that touch the system: true when they may run.
    bool guard() { return trustedRun || confirmStatement(); }
    // The statement text with its particle marks removed.
    QString plainStatementText() const;
    bool errorsReported() const { return errorCount_ > 0; }

    // ---- block statements share these
    std::vector<int> blockDepth;
    // Splits of condition texts and "もし" lines, kept per text.
    QHash<QString, ConditionForm> conditionForms;
    QHash<QString, IfForm> ifForms;
    void computeBlockDepth();

    // ---- operand slots of the current statement
    QString verb, objectOperand, targetOperand, meansOperand, statementText;
    QString lastResult;  // "それ"

    // ---- program and run state
    QStringList programLines;
    int lineIndexMain = 0, lineIndexProc = 0;
    bool stopRequested = false, jumpTaken = false, leaveProcedure = false, leaveIf = false,
         leaveLoop = false;
    int runState = 1;
    KeyMap<Procedure> procedureTable;
    QString programPath;
    KeyMap<QString> globalVariables;
    KeyMap<QString> localVariables;
    QHash<QString, StatementHandler> handlerCache;
    KeyMap<QString> tableNameStore;
    QHash<int, QString> numberedTexts;
    QObject* eventObject = nullptr;
    QObject* currentObject = nullptr;
    QString includeMap;
    QString programTitle = QStringLiteral("Velmora nova");
    QString commandLine;
    int startMode = 2;
    // The random generator of "乱数", seeded from the clock at every run.
    std::mt19937_64 random;

    // ---- errors and security state
    qint32 errorNumber = 0;
    QString lastErrorMessage, errorWord, errorProcedure;
    int errorMode = 0;
    bool securitySetting = true, trustedRun = false;
    bool securityAsks = false;
    // The system's description of the failure a handler is about to report (%d).
    QString pendingPlatformError;  // the setting says "ask": a Yes/No question per statement

  private:
    friend struct EngineAccess;
    QString evaluateIndexedOrCall(const QString& text);
    std::vector<ArithToken> compileArithmetic(const QString& text);
    bool dispatchParsedStatement(const QString& text);
    void applyParsed(const ParsedStatement& p);

    Vocabulary vocab_;
    HandlerTables handlers_;
    UiHost* ui_ = nullptr;
    ObjectLayer noObjects_;
    ObjectLayer* objects_ = &noObjects_;
    std::vector<std::function<void(Engine&)>> resetHooks_, cleanupHooks_;
    QHash<QString, std::vector<ArithToken>> expressionCache_;
    QHash<QString, ParsedStatement> parseCache_;
    int errorCount_ = 0;
    int callDepth_ = 0;
    static constexpr int kMaxCallDepth = 50000;
};

// Core handler groups.
void registerVariableHandlers(HandlerTables& t);
void registerErrorHandlers(HandlerTables& t);
void registerControlFlowHandlers(HandlerTables& t);
void registerProcedureHandlers(HandlerTables& t);

}  // namespace vel
