// The statements of the dialogs: "選択" opens a dialog of the selection
// window; "置き換え" and the text-box branch of "検索" open the find and
// replace dialog on a text box.
#include <QWidget>

#include "dialogs/comdlg.h"
#include "dialogs/dialogs.h"
#include "dialogs/find_hook.h"

namespace vel {

namespace {

QWidget* ownerWindow(Engine& e) {
    return qobject_cast<QWidget*>(e.objects().currentWindow());
}

// «開くファイルを選択», «色を選択» …: the を operand, as written, names the
// dialog; the answer stays in the selection window's members.
void choose(Engine& e) {
    QuComdlg* d = QuComdlg::of(e);
    if (!d) return;
    const QString what = trimBlanks(e.objectOperand);
    QWidget* owner = ownerWindow(e);
    if (what == QStringLiteral("開くファイル")) {
        d->ShowOpen(owner);
        if (d->Cancel) d->FileName.clear();
    } else if (what == QStringLiteral("保存するファイル")) {
        d->Flags |= comdlg::kOverwritePrompt;
        d->ShowSave(owner);
        if (d->Cancel) d->FileName.clear();
    } else if (what == QStringLiteral("フォルダ")) {
        d->FileName = d->ShowDir(owner, d->FileName);
    } else if (what == QStringLiteral("色")) {
        d->ShowColor(owner);
        if (d->Cancel) d->Color = QStringLiteral("0");
    } else if (what == QStringLiteral("フォント")) {
        d->ShowFont(owner);
    } else if (what == QStringLiteral("ページ設定")) {
        d->ShowPrintPage(owner, 2);
    } else {
        e.reportError(106, kStyleInfo, what);
    }
    // Flags serve one dialog only.
    d->Flags = 0;
}

// «「古い」を「新しい」に テキスト１から置き換え»
void replaceInTextBox(Engine& e) {
    const QString source = e.extractParticleOperand(QStringLiteral("から"));
    QObject* box = e.objects().findObject(source);
    const QString findText = e.evaluateValue(e.objectOperand);
    const QString replacement = e.evaluateValue(e.targetOperand);
    if (!openTextBoxFind(e, box, findText, &replacement)) e.reportError(105, kStyleError, source);
}

// «「語」を テキスト１から検索». Only the text-box branch lives here; the group
// of the data statements registers the whole statement, and this handler is
// installed only while no other group has one.
const StatementEntry kStatements[] = {{15, choose}, {43, replaceInTextBox}};

}  // namespace

void registerDialogHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
