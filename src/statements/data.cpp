// Data and text statements: computing and assigning, swapping, searching and
// matching, dictionaries, running a text as a program, undoing an edit; and
// the system items for the dictionary, the working folder, the start-up
// setting, the window background and the application's mouse pointer.
#include "statements/data.h"

#include <QDir>

#include "core/engine.h"
#include "core/regexp.h"
#include "dialogs/find_hook.h"
#include "statements/data_state.h"
#include "statements/desktop_items.h"

namespace vel {

namespace {

const QString kNo = QStringLiteral("の");

// «「1+2」を計算»: a variable holding an expression, or the expression itself.
void calculate(Engine& e) {
    const QString held = e.getVariable(e.objectOperand);
    const QString expression = held == kNotFound ? e.objectOperand : held;
    e.lastResult = formatNumber(e.evaluateArithmetic(expression));
}

// Adds `sign` times the amount (1 when none is given) to the variable with the
// language's own numbers: a missing variable or a text that is no number is 0.
void addToVariable(Engine& e, double sign) {
    const double amount =
        trimBlanks(e.objectOperand).isEmpty() ? 1.0 : e.evaluateNumber(e.objectOperand);
    const QString name = e.targetOperand;
    const QString current = e.getVariable(name);
    const double value = current == kNotFound ? 0.0 : toNumber(current);
    e.setVariable(name, formatNumber(value + sign * amount));
}

void add(Engine& e) {
    addToVariable(e, 1.0);
}
void subtract(Engine& e) {
    addToVariable(e, -1.0);
}

// «５をＡに入れ»; a system item cannot be the target.
void putInto(Engine& e) {
    const QString target = e.targetOperand;
    if (e.vocabulary().systemItemTable().find(target)) {
        e.reportError(QStringLiteral("命令には代入できません"), kStyleError, target);
        return;
    }
    e.setVariable(target, e.evaluateValue(e.objectOperand));
}

// «ＡとＢを交換»: both values are read before either is written.
void exchange(Engine& e) {
    const QString first = e.extractParticleOperand(QStringLiteral("と"));
    const QString second = e.objectOperand;
    const QString a = e.evaluateValue(first);
    const QString b = e.evaluateValue(second);
    e.setVariable(first, b);
    e.setVariable(second, a);
}

// Searches a comma list held by a variable from its last item to its first;
// false when the source is no such variable.
bool searchList(Engine& e, const QString& source) {
    QString list = e.getVariable(source);
    if (list == kNotFound) return false;
    list.replace(u'、', u',').replace(u'，', u',');
    if (!list.contains(u',')) return false;
    const QString wanted = e.evaluateValue(e.objectOperand);
    const QStringList items = list.split(u',');
    for (int i = items.size() - 1; i >= 0; --i) {
        if (items[i] == wanted) {
            e.lastResult = QString::number(i + 1);
            break;
        }
    }
    return true;
}

// «「り」をリスト１から検索»: lists and list boxes here; a text box opens the
// find dialog on it.
void search(Engine& e) {
    const QString source = e.extractParticleOperand(QStringLiteral("から"));
    const QString name = trimBlanks(source).isEmpty() ? e.objectOperand : source;
    if (!source.isEmpty() && searchList(e, source)) return;
    // A browser shows its search page.
    if (e.objects().offerBrowserCommand(name, QStringLiteral("検索"))) return;
    if (searchDataBranch(e, source)) return;
    QObject* box = e.objects().findObject(name);
    if (openTextBoxFind(e, box, e.evaluateValue(e.objectOperand))) return;
    e.reportError(105, kStyleError, source);
}

// Runs the pattern over the text; false after reporting a rejected pattern.
bool runPattern(Engine& e, bool all, std::vector<RegExpMatch>* matches, RegExp* re) {
    const QString text = e.evaluateValue(e.extractParticleOperand(QStringLiteral("から")));
    re->Pattern = e.evaluateValue(e.objectOperand);
    re->IgnoreCase = all;
    re->Global = all;
    int error = 0;
    *matches = re->Execute(text, &error);
    if (error == 0) return true;
    const QString detail =
        all ? QString::number(error) : QString::number(error) + u':' + re->errorDescription();
    e.reportError(38, kStyleError, detail);
    return false;
}

// «「[0-9]+」を「a1b22」からパターン検索»: every match, joined with ",".
void patternSearch(Engine& e) {
    RegExp re;
    std::vector<RegExpMatch> matches;
    if (!runPattern(e, true, &matches, &re)) return;
    QStringList values;
    for (const RegExpMatch& m : matches) values << m.Value;
    e.lastResult = values.join(u',');
}

// The first match's groups joined with ","; empty when nothing matches.
void patternSubmatch(Engine& e) {
    RegExp re;
    std::vector<RegExpMatch> matches;
    if (!runPattern(e, false, &matches, &re)) return;
    e.lastResult = matches.empty() ? QString() : matches.front().SubMatches.join(u',');
}

// «「赤」を「単語帳のりんご」に辞書保存», or with the current dictionary.
void storeInDictionary(Engine& e) {
    const QString target = e.targetOperand;
    const int no = findFirstOutside(target, kNo);
    const QString dictionary = no > 0 ? target.left(no - 1) : dataState(e).dictionaryName;
    const QString keyText = no > 0 ? target.mid(no - 1 + kNo.size()) : target;
    // Without a named variable there is nowhere a script could read the entry.
    if (trimBlanks(dictionary).isEmpty()) {
        e.reportError(25, kStyleWarning);
        return;
    }
    const QString key = e.evaluateValue(keyText);
    const QString value = e.evaluateValue(e.objectOperand);
    QString text = e.getVariable(dictionary);
    if (text == kNotFound) text.clear();
    e.setVariable(dictionary, dictionaryLineSet(text, key, value));
}

// «「「あ」を表示」を日本語処理»
void runText(Engine& e) {
    runNestedProgram(e, toCrLf(e.evaluateValue(e.objectOperand)), QString());
}

// «テキスト１を元に戻»: the object's last edit is undone; «ブラウザ１を戻»: the
// browser goes back one page.
void goBack(Engine& e) {
    if (trimBlanks(e.targetOperand) != QStringLiteral("元")) {
        e.objects().offerBrowserCommand(e.objectOperand, QStringLiteral("戻"));
        return;
    }
    DesktopItems* desktop = desktopItems(e);
    QObject* object = e.objects().findObject(e.objectOperand);
    if (desktop && object) desktop->undoEdit(object);
}

// «辞書は単語帳»: the name as written.
void dictionaryItem(Engine& e) {
    dataState(e).dictionaryName = trimBlanks(e.objectOperand);
}

// «作業フォルダは「…」»: a drive part ("C:") means nothing here.
void workingFolderItem(Engine& e) {
    const QString value = e.evaluateValue(e.objectOperand);
    QString folder = value;
    if (folder.size() >= 2 && folder[1] == u':' && folder[0].isLetter()) folder = folder.mid(2);
    if (folder.isEmpty() || !QDir::setCurrent(normalisePath(folder)))
        e.reportError(201, kStyleError, value);
}

// Only a host that debugs the program sets the start-up setting.
void startupSettingItem(Engine& e) {
    if (e.startMode == StartMode::Debugged) e.commandLine = e.evaluateValue(e.objectOperand);
}

// «背景は赤»
void backgroundItem(Engine& e) {
    if (DesktopItems* desktop = desktopItems(e)) desktop->setWindowBackground(e.objectOperand);
    e.processEvents();
}

// «マウスカーソルは砂時計»
void mouseCursorItem(Engine& e) {
    const QString value = e.evaluateValue(e.objectOperand);
    if (DesktopItems* desktop = desktopItems(e)) desktop->setApplicationCursor(value);
}

const StatementEntry kStatements[] = {
    {24, calculate},         {25, add},     {26, subtract},      {45, putInto},
    {44, exchange},          {38, search},  {39, patternSearch}, {41, patternSubmatch},
    {30, storeInDictionary}, {31, runText}, {210, goBack},
};
const StatementEntry kSystemItems[] = {
    {3, backgroundItem},  {10, mouseCursorItem},    {11, workingFolderItem},
    {14, dictionaryItem}, {33, startupSettingItem},
};

}  // namespace

bool searchDataBranch(Engine& e, const QString& source) {
    if (!source.isEmpty() && searchList(e, source)) return true;
    const QString name = source.isEmpty() ? e.objectOperand : source;
    DesktopItems* desktop = desktopItems(e);
    QObject* object = e.objects().findObject(name);
    const DesktopItems::Kind kind =
        desktop && object ? desktop->kindOf(object) : DesktopItems::Kind::Other;
    if (kind == DesktopItems::Kind::TextBox) return false;
    if (kind == DesktopItems::Kind::ListBox)
        desktop->selectByPrefix(object, e.evaluateValue(e.objectOperand));
    else
        e.reportError(105, kStyleError, name);
    return true;
}

void registerDataHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
