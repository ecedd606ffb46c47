// The statements that put content into controls: «…を…に追加» and
// «…を…に挿入».
#include "objects/adding.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "objects/runtime_controls.h"
#include "objects/runtime_grid.h"
#include "objects/tray.h"

namespace vel {

namespace {

// The object a "追加" target names and the place inside it. The longest part
// of the target ending at a top-level "の" (or at its end) that is a
// registered name is the object, so that «ウィンドウ2のリスト1» and
// «ウィンドウ2のツリービュー1の「果物」» find controls of other windows;
// otherwise the target is cut at its first "の". Reports 104 when there is
// no such object.
QObject* addTarget(ObjectModel& m, const QString& target, QString* place) {
    QList<int> cuts;
    for (int at = findTopLevel(0, target, QStringLiteral("の")); at > 0;
         at = findTopLevel(at, target, QStringLiteral("の")))
        cuts << at;
    if (QObject* whole = m.registeredObject(target)) return whole;
    for (auto it = cuts.crbegin(); it != cuts.crend(); ++it) {
        if (QObject* hit = m.registeredObject(target.left(*it - 1))) {
            *place = m.engine.evaluateValue(target.mid(*it));
            return hit;
        }
    }
    if (cuts.isEmpty()) return m.findObject(target, false);
    QObject* o = m.findObject(target.left(cuts.first() - 1), false);
    if (o) *place = m.engine.evaluateValue(target.mid(cuts.first()));
    return o;
}

// Each part of a whole list goes to AddItemTo in order, until one fails.
void addWholeList(ObjectModel& m, QObject* o, const QString& place, const QString& list,
                  const QString& spec) {
    if (auto* grid = qobject_cast<VELGrid*>(o)) {
        grid->addList(list);
        return;
    }
    if (auto* view = qobject_cast<VELListView*>(o)) {
        if (addListViewItems(m, view, list, spec, true) == AddResult::Failed)
            m.engine.reportError(999, kStyleWarning);
        return;
    }
    QString text = list;
    text.replace(u'、', u',');
    text.replace(u'，', u',');
    const QStringList parts = text.contains(kCrLf) ? text.split(kCrLf) : text.split(u',');
    for (const QString& part : parts)
        if (addItemTo(m, o, place, unescapeSeparators(part), spec, QString()) != 0) break;
}

// «「りんご,120」をリストビュー１に「apple.png」で追加»,
// «「りんご」をツリービュー１の「果物」に追加», «「名前」をリストビュー１にカラムとして追加»
void add(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    const QStringList operands =
        e.extractParticleOperands({QStringLiteral("で"), QStringLiteral("として")});
    const QString spec = operands.value(0).isEmpty() ? QString() : e.evaluateValue(operands[0]);
    QString role = trimBlanks(operands.value(1));
    if (isQuoted(role)) role = role.mid(1, role.size() - 2);
    const QString target = trimBlanks(e.targetOperand);
    if (target == QStringLiteral("タスクトレイ")) {
        m->tray->add();
        return;
    }
    QString place;
    QObject* o = addTarget(*m, target, &place);
    if (!o) return;
    const QString what = e.objectOperand;
    if (what.endsWith(QStringLiteral("の一覧"))) {
        addWholeList(*m, o, place, e.evaluateValue(what.chopped(3)), spec);
        return;
    }
    addItemTo(*m, o, place, e.evaluateValue(what), spec, role);
}

// «「abc」をテキスト１に挿入»: replaces the selection at the caret.
void insert(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    QObject* o = m->findObject(e.targetOperand, true);
    if (!o) return;
    const QString text = e.evaluateValue(e.objectOperand);
    if (auto* line = qobject_cast<QLineEdit*>(o)) {
        line->insert(text);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(o)) {
        QString plain = text;
        plain.replace(kCrLf, QStringLiteral("\n"));
        box->insertPlainText(plain);
    }
}

const StatementEntry kStatements[] = {{18, add}, {208, insert}};

}  // namespace

void registerAddingHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
