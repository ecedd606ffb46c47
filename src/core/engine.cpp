#include "core/engine.h"

#include <QDate>
#include <QDateTime>
#include <utility>

#include "core/conditions.h"

namespace vel {

namespace {

// A user interface that shows nothing: every box answers its first button.
class SilentUi : public UiHost {
  public:
    int messageBox(const QString&, const QString&, int style) override {
        const int buttons = style & 7;
        return buttons == kStyleYesNo || buttons == kStyleYesNoCancel ? kYes : kOk;
    }
    int errorBox(const QString&, const QString&, int) override { return kOk; }
    bool inputBox(const QString&, const QString&, const QString&, QString* answer) override {
        answer->clear();
        return false;
    }
};

SilentUi& silentUi() {
    static SilentUi ui;
    return ui;
}

}  // namespace

Engine::Engine() : ui_(&silentUi()) {
    // Procedure calls measure the native stack from here.
    stackBase_ = static_cast<const char*>(__builtin_frame_address(0));
    addHandlers(registerVariableHandlers);
    addHandlers(registerErrorHandlers);
    addHandlers(registerControlFlowHandlers);
    addHandlers(registerProcedureHandlers);
    addHandlers(registerConditionHandlers);
}

Engine::~Engine() = default;

void Engine::addHandlers(void (*registrar)(HandlerTables&)) {
    addHandlers({registrar});
}

void Engine::addHandlers(std::initializer_list<void (*)(HandlerTables&)> registrars) {
    for (auto registrar : registrars) registrar(handlers_);
    vocab_.bindHandlers(handlers_);
    handlerCache_ = aliases_;
    ++vocabGeneration_;
    ++aliasGeneration_;
    ++resolutionStamp_;
}

bool Engine::provideHandlers() {
    // Offered once: a provider that could not add its handlers is not asked
    // again at every statement.
    const auto provider = std::exchange(handlerProvider_, {});
    return provider && provider(*this);
}

void Engine::runResetHooks(std::size_t from) {
    for (std::size_t i = from; i < resetHooks_.size(); ++i) resetHooks_[i](*this);
}

qint32 Engine::accessNumberOfToday() {
    // Both the entry point and the engine derive the number from today's date,
    // so a run started by this executable proves itself.
    const QDate d = QDate::currentDate();
    const quint32 seed = static_cast<quint32>(d.year() * 372 + d.month() * 31 + d.day());
    return static_cast<qint32>((seed * 2654435761u) ^ 0x2B6D1F37u);
}

QString Engine::plainStatementText() const {
    QString t = currentStatementText();
    t.remove(QChar(3));
    return t;
}

void Engine::growFrames() {
    // Address space only: a page is touched when a call first goes that deep.
    // Calls stop at kMaxCallDepth, so the frames never need more room.
    if (frames_.capacity() < static_cast<std::size_t>(kMaxCallDepth) + 1)
        frames_.reserve(static_cast<std::size_t>(kMaxCallDepth) + 1);
    frames_.emplace_back();
    frameCount_ = static_cast<int>(frames_.size());
}

void Engine::resetRunState() {
    programTitle = QStringLiteral("Velmora nova");
    ui_->setApplicationTitle(programTitle);
    errorMode = ErrorMode::Show;
    lastErrorMessage.clear();
    errorNumber = 0;
    errorCount_ = 0;
    numberedTexts.clear();
    handlerCache_.clear();
    ++aliasGeneration_;
    ++resolutionStamp_;
    globals_.clear();
    globalCount_ = 0;
    arrayIndexes_.clear();
    frames_.clear();
    frameCount_ = 0;
    frameDepth_ = 0;
    frameTop_ = nullptr;
    deferredFrom_ = -1;
    pendingResult_ = nullptr;
    tableNameStore_.clear();
    expressionCache_.clear();
    textCache_.clear();
    conditionForms.clear();
    includedFiles_.clear();
    declaredWords_.clear();
    lineIndexMain = lineIndexProc = 0;
    includeMap.clear();
    lastResult.clear();
    eventObject = currentObject = nullptr;
    random.seed(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) ^ 0x9E3779B97F4A7C15ull);
    for (auto& hook : resetHooks_) hook(*this);
    objects_->resetObjects();
    stopRequested = false;
    pendingFlow_ = Flow();
    runState = RunState::Running;
}

void Engine::endCleanup() {
    objects_->endCleanup();
    for (auto& hook : cleanupHooks_) hook(*this);
}

}  // namespace vel
