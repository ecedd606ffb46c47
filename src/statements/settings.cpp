// Settings statements: values kept in the registry store, in settings files
// and in the script's own settings area (a key of the registry store).
#include "statements/settings.h"

#include <QDir>

#include "core/engine.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"
#include "statements/data_state.h"

namespace vel {

namespace {

const QString kAppSettings = QStringLiteral("HKEY_CURRENT_USER\\Software\\Velmora\\AppSettings\\");
const QString kNo = QStringLiteral("の");

// One store per process: it keeps the parsed file and re-reads it only when
// another process changed it.
RegistryStore& store() {
    static RegistryStore s;
    return s;
}

// A registry path taken apart: the canonical root, the key path with the root,
// and the value name.
struct RegistryPath {
    QString key;
    QString name;
};

// Splits "ROOT\key\name"; reports 32 (no "\" or an unknown root) and gives
// false. The text before the first "\" is the root, after the last the name.
bool splitRegistryPath(Engine& e, const QString& text, RegistryPath* path) {
    const int first = text.indexOf(u'\\');
    if (first < 0) {
        e.reportError(32, kStyleWarning, text);
        return false;
    }
    const QString root = registryRootName(text.left(first));
    if (root.isEmpty()) {
        e.reportError(32, kStyleWarning, text.left(first));
        return false;
    }
    const int last = text.lastIndexOf(u'\\');
    path->key = root + text.mid(first, last - first);
    path->name = text.mid(last + 1);
    return true;
}

// The settings file as the script named it, relative to the current folder.
QString settingsFilePath(Engine& e) {
    const QString name = dataState(e).settingsFile;
    if (name.isEmpty()) return QString();
    return QDir::current().absoluteFilePath(normalisePath(name));
}

// Cuts at the first "の" outside brackets; false when there is none.
bool cutAtNo(const QString& text, QString* before, QString* after) {
    const int at = findFirstOutside(text, kNo);
    if (at == 0) return false;
    *before = text.left(at - 1);
    *after = text.mid(at - 1 + kNo.size());
    return true;
}

void writeRegistrySetting(Engine& e, const QString& keyText, const QString& value) {
    RegistryPath path;
    if (!splitRegistryPath(e, keyText, &path)) return;
    if (!e.guard()) return;
    if (!store().writeValue(path.key, path.name, value)) e.reportError(26, kStyleWarning);
}

void writeSettingsFile(Engine& e, const QString& rest, const QString& value) {
    QString sectionText, nameText;
    if (!cutAtNo(rest, &sectionText, &nameText)) {
        e.reportError(QStringLiteral("設定に必要な情報が不足しています。"), kStyleError);
        return;
    }
    const QString section = e.evaluateValue(sectionText);
    const QString name = e.evaluateValue(nameText);
    if (!e.guard()) return;
    const QString file = settingsFilePath(e);
    if (file.isEmpty() || !writeProfileString(file, section, name, value))
        e.reportError(39, kStyleError);
}

// The script's own area: a value is stored, an empty value deletes its key's
// value, an empty key and value delete the whole kind.
void writeOwnSetting(Engine& e, const QString& kind, const QString& key, const QString& value) {
    const QString area = kAppSettings + kind;
    bool ok = true;
    if (!value.isEmpty())
        ok = store().writeValue(area, key, value);
    else if (!key.isEmpty())
        ok = store().deleteValue(area, key);
    else
        ok = store().deleteKey(area, true) != RegistryStore::DeleteResult::Failed;
    if (!ok) e.reportError(26, kStyleWarning);
}

// «値を「種類の鍵」に設定»
void setSetting(Engine& e) {
    QString kindText, rest;
    if (!cutAtNo(e.targetOperand, &kindText, &rest)) kindText = e.targetOperand;
    const QString kind = e.evaluateValue(kindText);
    const QString value = e.evaluateValue(e.objectOperand);
    if (kind == QStringLiteral("レジストリ")) {
        writeRegistrySetting(e, e.evaluateValue(rest), value);
    } else if (kind == QStringLiteral("設定ファイル")) {
        writeSettingsFile(e, rest, value);
    } else {
        writeOwnSetting(e, kind, e.evaluateValue(rest), value);
    }
}

// Splits at every "の" outside brackets.
QStringList splitAtEveryNo(const QString& text) {
    QStringList parts;
    QString rest = text, before, after;
    while (cutAtNo(rest, &before, &after)) {
        parts << before;
        rest = after;
    }
    parts << rest;
    return parts;
}

QString readRegistrySetting(Engine& e, const QString& text, const QString& defaultValue) {
    RegistryPath path;
    if (!splitRegistryPath(e, text, &path)) return QString();
    if (!e.guard()) return QString();
    return store().readValue(path.key, path.name).value_or(defaultValue);
}

// 設定（種類の鍵，既定値）
QString settingFunction(Engine& e, const QString& argument) {
    const QStringList args = e.splitArguments(argument, false);
    const QString defaultValue = args.size() > 1 ? e.evaluateValue(args[1]) : QString();
    QStringList parts = splitAtEveryNo(args.value(0));
    if (parts.size() < 2) {
        e.reportError(35, kStyleError);
        return QString();
    }
    for (QString& p : parts) p = e.evaluateValue(p);
    if (parts[0] == QStringLiteral("レジストリ"))
        return readRegistrySetting(e, parts[1], defaultValue);
    if (parts[0] == QStringLiteral("設定ファイル")) {
        const QString file = settingsFilePath(e);
        if (file.isEmpty()) return defaultValue;
        return readProfileString(file, parts[1], parts.value(2), defaultValue);
    }
    return store().readValue(kAppSettings + parts[0], parts[1]).value_or(defaultValue);
}

void deleteRegistryKey(Engine& e, const QString& text) {
    const int first = text.indexOf(u'\\');
    if (first < 0 || registryRootName(text.left(first)).isEmpty()) {
        e.reportError(32, kStyleWarning, text);
        return;
    }
    if (!e.guard()) return;
    if (store().deleteKey(text) != RegistryStore::DeleteResult::Deleted)
        e.reportError(30, kStyleWarning, text);
}

void deleteSettingsFileEntry(Engine& e, const QString& rest) {
    QString sectionText, keyText;
    const bool withKey = cutAtNo(rest, &sectionText, &keyText);
    const QString section = e.evaluateValue(withKey ? sectionText : rest);
    const QString key = withKey ? e.evaluateValue(keyText) : QString();
    if (!e.guard()) return;
    const QString file = settingsFilePath(e);
    const bool ok = !file.isEmpty() && (withKey ? deleteProfileKey(file, section, key)
                                                : deleteProfileSection(file, section));
    if (!ok) e.reportError(39, kStyleError);
}

// «設定ファイルは「a.ini」»
void settingsFileItem(Engine& e) {
    dataState(e).settingsFile = e.evaluateValue(e.objectOperand);
}

const StatementEntry kStatements[] = {{29, setSetting}};
const FunctionEntry kFunctions[] = {{220, settingFunction}};
const StatementEntry kSystemItems[] = {{34, settingsFileItem}};

}  // namespace

bool deleteSettingsBranch(Engine& e) {
    const QString& operand = e.objectOperand;
    const QString registryWord = QStringLiteral("レジストリの");
    const QString fileWord = QStringLiteral("設定ファイルの");
    if (operand.startsWith(registryWord)) {
        deleteRegistryKey(e, e.evaluateValue(operand.mid(registryWord.size())));
        return true;
    }
    if (operand.startsWith(fileWord)) {
        deleteSettingsFileEntry(e, operand.mid(fileWord.size()));
        return true;
    }
    return false;
}

void registerSettingsHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addFunctions(kFunctions);
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
