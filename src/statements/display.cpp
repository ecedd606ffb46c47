// The simplest conversation with the user: showing a message or a window,
// asking a question with buttons, asking for a line of text, and passing a note
// to an attached host.
#include "statements/display.h"

#include "core/engine.h"

namespace vel {

namespace {

const QStringList& windowKindPrefixes() {
    static const QStringList prefixes = {
        QStringLiteral("ウィンドウ"),       QStringLiteral("フルスクリーン"),
        QStringLiteral("固定ウィンドウ"),   QStringLiteral("縁無しウィンドウ"),
        QStringLiteral("ツールウィンドウ"), QStringLiteral("固定ツールウィンドウ")};
    return prefixes;
}

bool namesWindow(const QString& what) {
    if (what.contains(u'の')) return false;
    for (const QString& p : windowKindPrefixes())
        if (what.startsWith(p)) return true;
    return false;
}

// «「こんにちは」を表示», «「こんにちは」と表示», «ウィンドウ２をモーダルで表示»
void display(Engine& e) {
    QString what = e.objectOperand;
    const QString target = e.targetOperand;
    QStringList ops = e.extractParticleOperands({QStringLiteral("と"), QStringLiteral("で")});
    if (what.isEmpty()) what = ops[0];
    const QString means = ops[1];
    if (!namesWindow(what)) {
        const QString text = e.evaluateValue(what);
        e.ui().messageBox(text, e.programTitle, e.resolveStyle(means));
        return;
    }
    const bool topmost = target == QStringLiteral("常に手前");
    const bool modal = means == QStringLiteral("モーダル");
    if (!e.objects().showWindow(what, modal, topmost)) e.reportError(999, kStyleInfo);
}

// «報告»: a note for an attached editor; nothing happens without one.
void reportToHost(Engine& e) {
    (void)e;
}

// «質問（メッセージ、スタイル、タイトル）» → the code of the button pressed.
QString question(Engine& e, const QString& argument) {
    const QStringList parts = splitTopLevel(argument);
    const QString message = e.evaluateValue(parts.value(0));
    const QString titleText = parts.value(2);
    const QString title =
        trimBlanks(titleText).isEmpty() ? e.programTitle : e.evaluateValue(titleText);
    const int style = e.resolveStyle(parts.value(1));
    return QString::number(e.ui().messageBox(message, title, style));
}

// «入力（メッセージ、初期値、タイトル）» → the text typed; Cancel gives "".
QString input(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, true);
    const QString message = parts.value(0);
    const QString initial = parts.value(1);
    QString title = parts.value(2);
    title = title.isEmpty() ? e.programTitle : e.evaluateValue(title);
    QString answer;
    if (!e.ui().inputBox(message, title, initial, &answer)) return QString();
    return answer;
}

// «タイトルは、「計算機」»: the caption of later message and input boxes, and
// the application's title on the desktop.
void title(Engine& e) {
    e.programTitle = e.evaluateValue(e.objectOperand);
    e.ui().setApplicationTitle(e.programTitle);
}

const StatementEntry kStatements[] = {{1, display}, {37, reportToHost}};
const StatementEntry kSystemItems[] = {{4, title}};
const FunctionEntry kFunctions[] = {{1, question}, {2, input}};

}  // namespace

void registerDisplayHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addFunctions(kFunctions);
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
