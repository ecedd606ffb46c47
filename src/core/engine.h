// The engine: one object per process that owns all run-time state of a script
// run. The language core links QtCore only; windows, dialogs and drawing reach
// it through the UiHost and ObjectLayer interfaces that the Qt layer (or a
// console, or a test) implements.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/array_index.h"
#include "core/conditions.h"
#include "core/expression.h"
#include "core/keymap.h"
#include "core/textops.h"
#include "core/value.h"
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
    // The object "ついて" named: property phrases without "の" then address
    // it. Kept here, where asking costs no call: every assignment asks.
    QPointer<QObject> defaultObject;
    bool hasDefaultObject() const { return !defaultObject.isNull(); }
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

// How a statement ends: the walker goes on with the next line, resumes after a
// line (a block statement that consumed its own lines), jumps to a label, or
// leaves a loop, a "もし" block, a procedure or the whole run. A statement
// returns this instead of setting flags that every walker has to poll.
enum class FlowKind : std::uint8_t { Next, Resume, Jump, LeaveLoop, LeaveIf, LeaveProcedure, Stop };
struct Flow {
    FlowKind kind = FlowKind::Next;
    int line = -1;  // Resume and Jump: the line to continue after
};

// Where a run stands; hosts read the number. The walk of the main program
// runs (Running); no walk, before a run or after it (Idle); the user stopped
// it from an error report (StoppedByError).
enum class RunState : std::uint8_t { Running = 0, Idle = 1, StoppedByError = 3 };

// How the engine was started; hosts read and set the number. A host that
// debugs the script attaches itself (Debugged) or lets go (Detached); a
// script file runs as ScriptFile, a packed executable as Packed.
enum class StartMode : std::uint8_t { Detached = 0, Debugged = 1, ScriptFile = 2, Packed = 3 };

// What a reported error does, as «エラーは、…» chose: a report with OK and
// Cancel (Show), a call of the error procedure or nothing at all
// (Procedure), an OK-only report and the run goes on (Continue). While the
// error procedure runs, errors are reported with OK only (InProcedure).
enum class ErrorMode : std::uint8_t { Show = 0, Procedure = 1, Continue = 2, InProcedure = 3 };

// A parameter of a procedure: its name and the particle that marks it.
struct Parameter {
    QString name, particle;
    int id = -1;  // the variable the parameter is
};

struct ProcedureBody;

// A procedure index entry: its parameter list and first body line.
struct Procedure {
    QString name;
    QString parameters;
    std::vector<Parameter> parsed;
    QStringList particles;   // of the parameters, in order
    bool malformed = false;  // a parameter without its ［］
    int firstLine = 0;
    int nameId = -1;                 // the variable of the procedure's name
    bool distinctParameters = true;  // no name stands twice in the list
    bool nameIsParameter = false;    // a parameter has the procedure's name
    // Neither malformed nor with a name given twice: a compiled call may
    // run it in place. With the number of parameters, which a call reads
    // without dividing the list's size.
    bool callableInPlace = true;
    std::uint32_t parameterCount = 0;
    // The body compiled to steps, made at the first call.
    mutable std::shared_ptr<ProcedureBody> body;
};

// One parsed statement: what the parser read from the text, and nothing else.
struct ParsedStatement {
    enum Kind : std::uint8_t { Statement = 0, Assignment = 1, If = 2 };
    Kind kind = Statement;
    QString verb, objectOperand, targetOperand, statementText;
};
// Parses a statement text into its verb and particle operands, or an
// assignment, or a "もし" line. Changes nothing.
ParsedStatement parseStatement(const QString& text);

// The operand slots a particle extraction reads and rewrites.
struct OperandTexts {
    QString object, target, means, text;
};
// Extracts the operands marked by `words` from the statement text in `texts`
// (marking them in it); the を, へ and で operands found on the way are set.
QStringList extractOperands(OperandTexts& texts, const QStringList& words);

// Particle operands a compiled statement's run extracted, kept from its first
// run: they depend on its text alone.
struct ParticleExtraction {
    QStringList words, values;
    QString objectOperand, targetOperand, meansOperand, statementText;
    // The values compiled as expressions, when someone evaluates them.
    mutable std::vector<ExprPtr> compiled;
};

struct CompiledStatement;
struct BodyStep;
enum class CallPlan : std::uint8_t;
struct CompiledIf;
struct CompiledLine;
struct ProgramShape;
struct ConditionForm;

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
    // Several groups at once: the registries are bound once for all of them.
    void addHandlers(std::initializer_list<void (*)(HandlerTables&)> registrars);
    // Subsystems hook their own state into the run reset and the end clean-up.
    void onReset(std::function<void(Engine&)> fn) { resetHooks_.push_back(std::move(fn)); }
    void onEndCleanup(std::function<void(Engine&)> fn) { cleanupHooks_.push_back(std::move(fn)); }
    // A check run after every statement while one is set (the media repeat
    // check while a disc plays); an empty one costs a test per statement.
    void setAfterStatement(std::function<void(Engine&)> fn) { afterStatement_ = std::move(fn); }
    // Handlers a host keeps back until a script first needs one (the window
    // layer, whose libraries load only when a script first uses a window
    // word): asked once, the first time a word of the vocabulary is reached
    // without a handler; true when it added handlers.
    void setHandlerProvider(std::function<bool(Engine&)> fn) { handlerProvider_ = std::move(fn); }
    bool provideHandlers();
    // Reset hooks added after the run was reset (a group installed in the
    // middle of a run) run from `from` on, so their state starts as a run's.
    std::size_t resetHookCount() const { return resetHooks_.size(); }
    void runResetHooks(std::size_t from);
    Vocabulary& vocabulary() { return vocab_; }

    // ---- running
    void run(const QString& programText, qint32 accessNumber, const QString& programPath,
             bool continueRun);
    // Reads a script file and runs it; false (after error 201) when it cannot be read.
    bool runFile(const QString& fileName, qint32 accessNumber, bool continueRun);
    static qint32 accessNumberOfToday();
    // Runs one statement text (one line, "。" allowed) outside the program walk.
    void runComnd(const QString& statement);
    // Parses a statement into the operand slots; returns its kind. Runs nothing.
    ParsedStatement::Kind parse(const QString& statement);
    QStringList extractParticleOperands(const QStringList& words);
    // The text form: words and operands joined with TAB; the verb becomes the
    // last part of the statement text.
    QString extractParticleOperandsText(const QString& tabWords);
    QString extractParticleOperand(const QString& word) {
        return extractParticleOperands({word}).value(0);
    }
    bool procedureCall(const QString& name, QObject* source = nullptr);
    // Re-reads the program lines after a statement added to them.
    void programChanged();
    void prepareLines();
    void buildProcedureTable();
    void resetRunState();
    void endCleanup();
    int currentLine() const { return lineIndexProc != 0 ? lineIndexProc : lineIndexMain; }
    bool inProcedure() const { return lineIndexProc != 0; }
    // Lets window events run, as waiting statements do.
    void processEvents() { ui_->processEvents(); }

    // ---- values
    QString evaluateValue(const QString& text);
    Value evaluateToValue(const QString& text);
    double evaluateNumber(const QString& text) { return evaluateToValue(text).number(); }
    double evaluateArithmetic(const QString& text);
    QStringList splitArguments(const QString& text, bool evaluate);
    // A function's comma-separated arguments, evaluated: `count` values,
    // missing ones empty, parts beyond them dropped unevaluated. The argument
    // of the call being run is split and compiled once; any other text is
    // split on each call.
    QStringList argumentValues(const QString& argument, int count);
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
    void deleteVariable(int id);
    QString readElement(const QString& value, const QString& indexText, const QString& name);
    // Elements of an array text: column 0 splits all of it at ",", column n > 0
    // takes the n-th element of every row.
    static QStringList arrayElements(const QString& arrayText, int column);
    // Variables by id: a name is folded and interned once, compiled code keeps the id.
    int variableId(const QString& name) const;
    // Inline: every read of a variable asks, and a procedure's own come first.
    const Value* findVariable(int id) const {
        if (const Value* local = findLocal(id)) return local;
        if (static_cast<unsigned>(id) < static_cast<unsigned>(globalCount_) &&
            globals_[static_cast<std::size_t>(id)].exists())
            return &globals_[static_cast<std::size_t>(id)].value;
        return nullptr;
    }
    // The value of a constant or of a plain variable that exists, where it is
    // kept (no copy); nullptr for anything that has to be evaluated. Inline:
    // arithmetic and conditions ask for every operand.
    const Value* valueInPlace(const Expr& x) const {
        if (x.plainVariable >= 0) return findVariable(x.plainVariable);
        return x.kind == Expr::Text ? &x.constant : nullptr;
    }
    // evaluateQuietly, with a plain variable and a direct sum read inline.
    bool evaluateInPlace(const Expr& x, Value* out);
    // «名前は、式» where the value runs nothing to be read: written straight
    // into the variable, once every operand has been read. False, with
    // nothing changed, for any other value.
    bool assignInPlace(int id, const Expr& value);
    // A condition's comparedVariable holding a number, compared with its
    // written number; false, with nothing decided, for anything else.
    bool comparedInPlace(const ConditionForm& form, bool* held) const;
    void assignVariable(int id, Value&& value) {
        if (Value* local = findLocal(id)) {
            *local = std::move(value);
            return;
        }
        assignGlobal(id, std::move(value));
    }
    // «ｓは、ｓ＆…»: when `value` joins the variable `id` with parts that
    // run nothing, those parts are appended to the variable's text where it
    // stands, so that a text built piece by piece takes linear time. False,
    // with nothing read or changed, for anything else: the assignment then
    // evaluates the whole as usual.
    // Inline: every assignment that runs a statement asks.
    bool appendInPlace(int id, const Expr& value) {
        return value.kind == Expr::Concat && appendToVariable(id, value);
    }
    bool appendToVariable(int id, const Expr& value);
    void assignGlobal(int id, Value&& value) {
        GlobalSlot& slot = globalSlot(id);
        slot.value = std::move(value);
        slot.version = ++nextVersion_;
    }
    // «ここだけの変数»: a variable of the running procedure's own.
    void declareLocal(const QString& name);
    void declareLocal(int id) {
        if (frameTop_ && !findLocal(id)) frameTop_->add(id);
    }

    // ---- errors and security
    int reportError(const QString& messageOrNumber, int style, const QString& detail = QString(),
                    const QString& altDetail = QString());
    int reportError(int number, int style, const QString& detail = QString()) {
        return reportError(QString::number(number), style, detail);
    }
    // A word of the vocabulary whose handler this version does not have.
    void reportNotAvailable(const QString& word);
    // Nesting beyond the native stack: reported, and the run stops.
    void reportTooDeep(const QString& detail);
    bool confirmStatement();
    // The guard of statements that touch the system: true when they may run.
    bool guard() { return trustedRun || confirmStatement(); }
    // The statement text with its particle marks removed.
    QString plainStatementText() const;
    bool errorsReported() const { return errorCount_ > 0; }

    // ---- operand slots of the current statement
    // Filled from the parsed statement when something may read them: a
    // handler, a function, a property, a procedure. Assignments to variables
    // and conditions that only compute never need them.
    QString verb, objectOperand, targetOperand, meansOperand, statementText;
    void ensureOperands() {
        if (pending_.parsed) materializeOperands();
    }
    QString lastResult;  // "それ"

    // ---- program and run state
    QStringList programLines;
    bool stopRequested = false;
    RunState runState = RunState::Idle;
    // Procedures by name; shared, so a running one outlives a change of the table.
    KeyMap<std::shared_ptr<const Procedure>> procedureTable;
    QString programPath;
    QHash<int, QString> numberedTexts;
    QObject* eventObject = nullptr;
    QObject* currentObject = nullptr;
    QString includeMap;
    QString programTitle = QStringLiteral("Velmora nova");
    QString commandLine;
    StartMode startMode = StartMode::ScriptFile;
    // The random generator of "乱数", seeded from the clock at every run.
    std::mt19937_64 random;

    // ---- errors and security state
    qint32 errorNumber = 0;
    QString lastErrorMessage, errorWord, errorProcedure;
    ErrorMode errorMode = ErrorMode::Show;
    bool securitySetting = true, trustedRun = false;
    bool securityAsks = false;
    // The system's description of the failure a handler is about to report (%d).
    QString pendingPlatformError;  // the setting says "ask": a Yes/No question per statement

    // ---- for the core's own statements (loops, conditions, procedures)
    // The flow the running statement hands back to its walker.
    void setFlow(Flow f) { pendingFlow_ = f; }
    // Runs the lines from `first` up to (not including) `end` as a block body.
    Flow walkBlock(int first, int end);
    // The line a block walk goes on with after a line's flow (the next one,
    // after a resumed block, after a label inside the block); -1 when the flow
    // leaves the block (lines opener+1 up to end-1).
    int nextInBlock(const Flow& f, int i, int opener, int end) const;
    // Runs a statement text given inside another statement (a single-line body).
    Flow runText(const QString& statement);
    const ProgramShape& shape() const { return *shape_; }
    // Runs one program line; the walker of a block statement calls it.
    Flow runProgramLine(int index);
    // The line errors name and block statements start from.
    void setCurrentLine(int line);
    // Included libraries and declared words: each is added to the program once.
    bool markIncluded(const QString& path) {
        if (includedFiles_.contains(path)) return false;
        includedFiles_.insert(path);
        return true;
    }
    int declaredLine(const QString& word) const { return declaredWords_.value(foldKey(word), -1); }
    void setDeclaredLine(const QString& word, int line) {
        declaredWords_.insert(foldKey(word), line);
    }
    int subProgramDepth() const { return subPrograms_; }
    void enterSubProgram() { ++subPrograms_; }
    void leaveSubProgram() { --subPrograms_; }
    // How much native stack procedure calls may use before a runaway
    // recursion is reported (the host knows the process's stack).
    void setStackLimit(std::size_t bytes);
    // Condition texts analysed once, by mode and text.
    QHash<QString, std::shared_ptr<const ConditionForm>> conditionForms;
    // Adds a statement word meaning an existing handler («…を…として宣言»).
    void addAlias(const QString& word, StatementHandler handler);
    // Swaps the program for a sub-program's and back; see runSubProgram.
    struct SavedProgram;
    SavedProgram saveProgram();
    void restoreProgram(SavedProgram saved);
    // The table names that evaluateWithTable lets expressions see.
    const KeyMap<QString>& tableNames() const { return tableNameStore_; }
    int vocabularyGeneration() const { return vocabGeneration_; }
    QString evaluateNameRef(const NameRef& ref);
    int lineIndexMain = 0, lineIndexProc = 0;
    // How deep the expression being compiled is nested.
    int expressionDepth = 0;
    // Data a handler keeps with the running compiled statement, made once
    // from its operands (which a compiled statement never changes); nullptr
    // outside compiled statements.
    template <class T>
    T* statementData() {
        static const char tag = 0;
        std::shared_ptr<void>* slot = statementDataSlot(&tag);
        if (!slot) return nullptr;
        if (!*slot) *slot = std::make_shared<T>();
        return static_cast<T*>(slot->get());
    }

  private:
    friend struct EngineAccess;
    Flow walkMain();
    Flow walkProcedure(const Procedure& proc);
    // The line walk of a procedure's body from line `first` on.
    Flow walkProcedureFrom(int first);
    std::shared_ptr<ProcedureBody> compileBody(const Procedure& proc);
    // `current`: the caller has just found the steps current, and nothing
    // that could change that has run since.
    Flow runBody(const ProcedureBody& body, bool current = false);
    // The steps' slower paths (see runBody).
    bool afterStepHook(CompiledStatement& s, const ParticleExtraction* x);
    // The step after a line the line walker ran; -1 when the call ends
    // there, with its flow in `ended`.
    int runLineStep(const ProcedureBody& body, const BodyStep& step, Flow* ended);
    void assignStepSlowly(CompiledStatement& s);
    void callStepSlowly(CompiledStatement& s);
    bool conditionStepSlowly(const BodyStep& step, CompiledStatement& s);
    void reportStepOutOfMemory(CompiledStatement& s);
    // A call step's first call in place: its particle extraction, what its
    // arguments read and its plan; Unknown while there is no extraction to
    // replay.
    CallPlan prepareCallStep(const BodyStep& step, CompiledStatement& s,
                             const ProcedureBody& caller);
    // Hands the rest of a call over to the line walker at step k.
    Flow leaveBody(const ProcedureBody& body, int k);
    // Changes whenever a statement's resolution may have changed.
    int resolutionStamp() const { return resolutionStamp_; }
    QStringList extractUncached(const QStringList& words);
    Flow runLine(int index);
    Flow runStatements(const std::vector<std::shared_ptr<CompiledStatement>>& list);
    Flow runStatement(CompiledStatement& s);
    Flow runAssignment(CompiledStatement& s);
    Flow runIf(CompiledStatement& s);
    Flow runIfBlock(bool result);
    // Walks a "もし" block from line `from` on, in its taken branch when
    // `active`; `ran`, when given, is the flow line `from` has just run with.
    Flow continueIfBlock(int opener, int from, bool active, const Flow* ran);
    bool ifConditionHolds(const CompiledIf& form);
    Flow dispatch(CompiledStatement& s);
    // How a statement's verb resolved: `listed` when the handler cache or the
    // statement table knows the word, `found` when some statement word
    // matched (`word`, with or without a handler).
    struct Resolution {
        bool listed = false, found = false;
        QString word;
    };
    // Resolves the verb into the statement's target; runs and loads nothing.
    Resolution resolveStatement(CompiledStatement& s);
    // True while the statement's resolved target is still what the verb means.
    bool resolutionHolds(const CompiledStatement& s) const;
    // The system item an assignment's name is (nullptr: none), looked up once
    // per vocabulary.
    const xxCmdData* systemItemOf(CompiledStatement& s);
    Flow callHandler(StatementHandler handler);
    void applyParsed(const ParsedStatement& p);
    // What the slots stand for but do not hold yet: a statement whose run is
    // still on the stack, and the particle extraction replayed over it.
    struct PendingOperands {
        const ParsedStatement* parsed = nullptr;
        const ParticleExtraction* extraction = nullptr;
    };
    PendingOperands pending_;
    // A statement's run: the slots stand for it (pending) and it is the
    // current one; afterwards the check that follows every statement runs
    // and the enclosing statement's slots stand again. Defined with
    // CompiledStatement.
    class StatementScope {
      public:
        StatementScope(Engine& e, CompiledStatement& s);
        ~StatementScope();
        StatementScope(const StatementScope&) = delete;
        StatementScope& operator=(const StatementScope&) = delete;

      private:
        Engine& e_;
        PendingOperands pending_;
        CompiledStatement* current_;
        int extractions_;
    };
    void materializeOperands();
    // Copies an extraction's operands into the slots.
    void applyExtraction(const ParticleExtraction& x);
    // The を operand and the statement text as the slots stand for them,
    // filled or not.
    const QString& currentObjectOperand() const {
        if (!pending_.parsed) return objectOperand;
        return pending_.extraction ? pending_.extraction->objectOperand
                                   : pending_.parsed->objectOperand;
    }
    const QString& currentStatementText() const {
        if (!pending_.parsed) return statementText;
        return pending_.extraction ? pending_.extraction->statementText
                                   : pending_.parsed->statementText;
    }
    CompiledStatement* replayableStatement();
    const ParticleExtraction* replayedExtraction(CompiledStatement* s, const QStringList& words);
    QStringList extractFresh(CompiledStatement* s, const QStringList& words);
    // The operands of a procedure's parameters, leaving the slots unfilled when
    // they were: `made` holds them when they are not kept with the statement.
    const QStringList* extractCallOperands(const QStringList& words, QStringList& made);
    // «5を倍»: the value the を operand gives the procedure's variable; a list
    // when it has separators.
    Value namedOperandValue(const QString& operand);
    // Runs a procedure; `named` when the statement's verb is the procedure's
    // name (its を operand then becomes the variable of that name).
    bool callProcedure(const std::shared_ptr<const Procedure>& proc, QObject* source, bool named);
    // Calls stop this far before the stack's end, a little before statements
    // do, so that a runaway recursion is reported as one; a call in place
    // leaves that last stretch to the general path, which reports it.
    static constexpr std::size_t kCallStackReserve = 256 * 1024;
    // A call from a procedure's compiled step whose arguments can be read
    // where they stand (see callProcedure); false, with nothing run, when
    // it needs the general path.
    bool callInPlace(const BodyStep& step, CompiledStatement& s, const ProcedureBody& caller);
    // The part of a call after its arguments are in the frame it is to run
    // in (calleeFrame): the variable of the procedure's name holds
    // `namedValue` (when given) while it runs, and the caller's state is its
    // own again after. A call in place leaves the caller's line to the
    // caller (`inPlace`): its step loop sets the line before it runs
    // anything that reads it.
    void enterProcedure(const Procedure& proc, QObject* source, Value* namedValue,
                        int deferredArgument = -1, bool inPlace = false);
    // A recursion whose body never reads its own name need not set that
    // variable at every call. A call in place of such a body may defer it
    // (while its body writes no parameter, the named one keeps the value
    // the variable is to hold). The deferred calls are the innermost ones,
    // from frame deferredFrom_ to the running one, all of one procedure.
    // Before anything runs that could read the variable (a line, a
    // statement, a hook, another procedure, a report), each of them sets
    // it, outermost first, as it would have on entering; -1: none deferred.
    int deferredFrom_ = -1;
    int deferredName_ = -1;  // the variable they defer
    void showDeferredNames();
    // The global `id` takes `value` while a call runs; what it held goes to
    // `aside`, with its version (0: it did not exist).
    void putAside(int id, Value&& value, Value& aside, std::uint64_t& asideVersion) {
        GlobalSlot& slot = globalSlot(id);
        asideVersion = slot.version;
        aside = std::move(slot.value);
        slot.value = std::move(value);
        slot.version = ++nextVersion_;
    }
    // ... and holds it again afterwards (the slot looked up again: the
    // globals may have grown meanwhile).
    void giveBack(int id, Value&& aside, std::uint64_t asideVersion) {
        GlobalSlot& slot = globals_[static_cast<std::size_t>(id)];
        slot.value = std::move(aside);
        slot.version = asideVersion ? ++nextVersion_ : 0;
    }
    // Likewise "それ", which a call sets to the を operand's text: a call in
    // place leaves the text where its statement keeps it, and only what
    // reads "それ" (none of the steps run in place) needs it copied.
    const QString* pendingResult_ = nullptr;
    // What the calls in place left unset: set before anything else runs,
    // and when a call through the general path returns.
    void settleDeferred() {
        if (deferredFrom_ >= 0) showDeferredNames();
        if (pendingResult_) {
            lastResult = *pendingResult_;
            pendingResult_ = nullptr;
        }
    }
    // Particle operands of the running compiled statement, kept from its first
    // run: they depend on its text alone.
    CompiledStatement* current_ = nullptr;
    int extractions_ = 0;
    const ParticleExtraction* lastExtraction_ = nullptr;
    std::shared_ptr<void>* statementDataSlot(const void* tag);
    CompiledLine* compiledLine(int index);
    // True when less than `reserve` bytes of the allowed native stack are left.
    // Inline: every statement asks.
    bool stackExhausted(std::size_t reserve = 0) const {
        // Where the stack stands: the address of a local, which (unlike the
        // frame's address) does not make the caller keep a frame pointer.
        const char probe = 0;
        const char* here = &probe;
        return here<stackBase_&& static_cast<std::size_t>(stackBase_ - here) + reserve> stackLimit_;
    }

    Vocabulary vocab_;
    HandlerTables handlers_;
    UiHost* ui_ = nullptr;
    ObjectLayer noObjects_;
    ObjectLayer* objects_ = &noObjects_;
    // Before the hooks, so that it outlives the subsystems they keep alive.
    std::function<void(Engine&)> afterStatement_;
    std::vector<std::function<void(Engine&)>> resetHooks_, cleanupHooks_;
    std::function<bool(Engine&)> handlerProvider_;
    QHash<QString, StatementHandler> handlerCache_;
    // Words declared as statements; they stay when handler groups are added.
    QHash<QString, StatementHandler> aliases_;
    KeyMap<QString> tableNameStore_;

    // Variables: ids by folded name; globals by id; a frame of locals per call.
    struct Frame {
        std::vector<std::pair<int, Value>> locals;
        // A bit (the id modulo 64) for each local it has held since it was
        // last emptied: a variable whose bit is clear is none of its locals,
        // which most reads of a global learn without a search.
        std::uint64_t held = 0;
        static std::uint64_t bit(int id) {
            return std::uint64_t{1} << (static_cast<unsigned>(id) & 63u);
        }
        // The mask shifted, not the bit built: one bit-test instruction.
        bool holds(int id) const { return (held >> (static_cast<unsigned>(id) & 63u)) & 1u; }
        Value& add(int id, Value value = Value()) {
            held |= bit(id);
            return locals.emplace_back(id, std::move(value)).second;
        }
        [[gnu::always_inline]] void clear() {
            locals.clear();
            held = 0;
            deferredArgument = -1;
            if (namedShown) dropNamed();
        }
        void dropNamed() {
            named = Value();
            namedShown = false;
        }
        // A call that deferred the variable of its procedure's name: the
        // parameter that holds its value; -1 for any other.
        int deferredArgument = -1;
        // Once such a call has set the variable: the value and version it
        // had before (version 0: it did not exist).
        bool namedShown = false;
        Value named;
        std::uint64_t namedVersion = 0;
    };
    // The frame the next call runs in, empty. Arguments are evaluated in the
    // caller's frame, below it, and can be made in place.
    Frame& calleeFrame() {
        if (frameCount_ <= frameDepth_) growFrames();
        return frames_[static_cast<std::size_t>(frameDepth_)];
    }
    // Out of line. Room for the deepest call there can be is made at the
    // first call, so that frames never move: a call keeps pointers to its
    // own frame and its caller's.
    void growFrames();
    mutable QHash<QString, int> idsBySpelling_;
    mutable QHash<QString, int> idsByKey_;
    struct GlobalSlot {
        Value value;
        std::uint64_t version = 0;  // changes with every assignment; 0: none yet
        bool exists() const { return version != 0; }
    };
    std::vector<GlobalSlot> globals_;
    // The number of slots: kept apart, so that the bounds check every read
    // of a global makes is one comparison (the vector's size is a division).
    // Only growGlobals and the run's reset change it.
    int globalCount_ = 0;
    // The slot of a global, made when it has none yet (its value then does
    // not exist until an assignment stamps its version).
    GlobalSlot& globalSlot(int id) {
        if (id >= globalCount_) growGlobals(id + 1);
        return globals_[static_cast<std::size_t>(id)];
    }
    // Out of line: an assignment then needs no registers for it.
    void growGlobals(int size);
    std::uint64_t nextVersion_ = 0;
    // Element positions of the global arrays read or written by index lately.
    std::unordered_map<int, std::unique_ptr<ArrayIndex>> arrayIndexes_;
    ArrayIndex& arrayIndexOf(int id);
    bool writeElementIndexed(int id, qint64 row, qint64 column, const QString& element);
    // An element of a variable's value; `id` is the variable's.
    QString readElementOf(int id, const QString& indexText, const QString& name);
    std::vector<Frame> frames_;
    // The number of frames, kept apart like globalCount_: only growFrames
    // and the run's reset change it.
    int frameCount_ = 0;
    int frameDepth_ = 0;
    // The running procedure's frame (frames_[frameDepth_ - 1]); nullptr
    // outside procedures. Kept, since every read of a variable asks for it;
    // each call sets it to its own frame and gives the caller's back. (An
    // empty frame in place of nullptr saves a test in procedures, but every
    // read at the top level then waits for a second load: the もし loop ran
    // 15 % slower.)
    Frame* frameTop_ = nullptr;
    // The running procedure's own variable of this id; nullptr when it has none.
    const Value* findLocal(int id) const {
        if (const Frame* frame = frameTop_; frame && frame->holds(id))
            for (const auto& [local, value] : frame->locals)
                if (local == id) return &value;
        return nullptr;
    }
    Value* findLocal(int id) { return const_cast<Value*>(std::as_const(*this).findLocal(id)); }

    // The program's shape (line kinds, block ends, labels) and its compiled
    // lines; both are rebuilt when the program lines change.
    std::shared_ptr<ProgramShape> shape_;
    std::vector<std::shared_ptr<CompiledLine>> compiled_;
    std::vector<std::shared_ptr<CompiledLine>> retired_;
    std::vector<std::shared_ptr<ProgramShape>> retiredShapes_;
    std::vector<std::shared_ptr<ProcedureBody>> retiredBodies_;
    QSet<QString> includedFiles_;
    QHash<QString, int> declaredWords_;
    int subPrograms_ = 0;
    // Texts compiled outside the program walk (handlers' operands, single-line
    // bodies); bounded, since statements built at run time could grow it.
    QHash<QString, ExprPtr> expressionCache_;
    QHash<QString, std::shared_ptr<std::vector<std::shared_ptr<CompiledStatement>>>> textCache_;

    Flow pendingFlow_;
    // Generations: a compiled statement's resolution stays valid while these
    // have not moved.
    int vocabGeneration_ = 0;
    int aliasGeneration_ = 0;
    int procedureGeneration_ = 0;
    // One more whenever any of the three generations moves: every step of a
    // compiled body asks, and one number is one read.
    int resolutionStamp_ = 0;

    // The name being called as a function, whose argument parts it keeps.
    const NameRef* callingRef_ = nullptr;

    int errorCount_ = 0;
    int callDepth_ = 0;
    static constexpr int kMaxCallDepth = 50000;
    const char* stackBase_ = nullptr;
    std::size_t stackLimit_ = 7 * 1024 * 1024;
};

struct Engine::SavedProgram {
    QStringList lines;
    int main = 0, proc = 0;
    QString includes;
    RunState runState = RunState::Running;
    QSet<QString> included;
    QHash<QString, int> declared;
};
// Core handler groups.
void registerVariableHandlers(HandlerTables& t);
void registerErrorHandlers(HandlerTables& t);
void registerControlFlowHandlers(HandlerTables& t);
void registerProcedureHandlers(HandlerTables& t);

// Runs a program text nested in the running one (variables and objects
// shared, "終了" ending only it) and restores the caller's program afterwards.
// `file` names the text's file in error reports; empty for a text.
void runNestedProgram(Engine& e, const QString& text, const QString& file);

// Inline: assignments and the arguments of calls evaluate this way, and most
// are a variable, or a variable and a number added or subtracted.
[[gnu::always_inline]] inline bool Engine::evaluateInPlace(const Expr& x, Value* out) {
    if (x.plainVariable >= 0) {
        const Value* v = findVariable(x.plainVariable);
        if (!v) return false;
        *out = *v;
        return true;
    }
    if (!x.addDirect) return evaluateQuietly(*this, x, out);
    if (x.addVariableNumber) {
        const Value* v = findVariable(x.addVariable[0]);
        if (!v) return false;
        const double left = v->number();
        const double r = left + x.addConstant;
        out->setNumber(std::isfinite(r) ? r : left);
        return true;
    }
    double side[2];
    for (int k = 0; k < 2; ++k) {
        if (x.addVariable[k] < 0) {
            side[k] = x.addNumber[k];
            continue;
        }
        const Value* v = findVariable(x.addVariable[k]);
        if (!v) return false;
        side[k] = v->number();
    }
    const double r = x.addSubtracts ? side[0] - side[1] : side[0] + side[1];
    out->setNumber(std::isfinite(r) ? r : side[0]);
    return true;
}

[[gnu::always_inline]] inline bool Engine::assignInPlace(int id, const Expr& value) {
    Value* local = findLocal(id);
    GlobalSlot* global = local ? nullptr : &globalSlot(id);
    if (!evaluateInPlace(value, local ? local : &global->value)) return false;
    if (global) global->version = ++nextVersion_;
    return true;
}

inline bool Engine::comparedInPlace(const ConditionForm& form, bool* held) const {
    if (form.comparedVariable < 0) return false;
    const Value* v = findVariable(form.comparedVariable);
    return v && v->isNumber() && comparedWithBound(form, v->number(), held);
}

}  // namespace vel
