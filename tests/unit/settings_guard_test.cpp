// A run that is not trusted, with the security setting off: every statement
// that writes, reads or deletes in the registry store or a settings file is
// refused with error 99 and changes nothing; the script's own settings area
// stays open to it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/engine.h"
#include "platform/registry_store.h"
#include "platform/settings_store.h"
#include "recording_ui.h"
#include "statements/data.h"
#include "statements/desktop.h"
#include "statements/settings.h"

namespace vel {
namespace {

class SettingsGuardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("VELMORA_SETTINGS_FILE", dir->filePath(QStringLiteral("s.qrf")).toLocal8Bit());
    }
    static void TearDownTestSuite() { delete dir; }
    void SetUp() override {
        engine.setUiHost(&ui);
        engine.addHandlers(registerSettingsHandlers);
        // "削除" is the file statements' word; its registry and settings-file
        // forms go first.
        engine.addHandlers(registerFileOperationHandlers);
        engine.addHandlers(registerDataHandlers);
    }
    // Runs as a script started by a trusted host, or not.
    void run(const QString& script, bool trusted) {
        QuenSys().setQSetting(QStringLiteral("Velmora\\Sec"),
                              trusted ? QStringLiteral("True") : QStringLiteral("False"));
        engine.trustedRun = false;
        engine.run(script, trusted ? Engine::accessNumberOfToday() : 0, QString(), false);
    }
    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QTemporaryDir* dir;
    RecordingUi ui;
    Engine engine;
};

QTemporaryDir* SettingsGuardTest::dir = nullptr;

TEST_F(SettingsGuardTest, RefusedWritesReadsAndDeletesChangeNothing) {
    const QString ini = dir->filePath(QStringLiteral("g.ini"));
    const QString setup =
        QStringLiteral(
            "「1」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\Guard\\v」に設定\r\n"
            "設定ファイルは、「%1」\r\n"
            "「1」を「設定ファイル」の「s」の「k」に設定\r\n")
            .arg(ini);
    run(setup, true);
    ASSERT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
    const QByteArray storeBefore = bytesOf(RegistryStore::defaultPath());
    const QByteArray iniBefore = bytesOf(ini);
    ASSERT_FALSE(storeBefore.isEmpty());
    ASSERT_EQ(iniBefore, QByteArray("[s]\r\nk=1\r\n"));

    run(QStringLiteral("「2」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\Guard\\v」に設定\r\n"
                       "読んだ値は、設定（「レジストリ」の「HKEY_CURRENT_"
                       "USER\\Software\\Guard\\v」，「既定」）\r\n"
                       "レジストリの「HKEY_CURRENT_USER\\Software\\Guard」を削除\r\n"
                       "「2」を「設定ファイル」の「s」の「k」に設定\r\n"
                       "設定ファイルの「s」の「k」を削除\r\n"
                       "設定ファイルの「s」を削除\r\n"
                       "「自分の」を「自分」の「値」に設定\r\n"
                       "自分値は、設定（「自分」の「値」）\r\n"),
        false);
    ASSERT_EQ(ui.errors.size(), 6) << ui.errors.join(u'\n').toStdString();
    for (const QString& report : ui.errors)
        EXPECT_TRUE(report.contains(QStringLiteral("エラー番号99"))) << report.toStdString();
    EXPECT_EQ(engine.getVariable(QStringLiteral("読んだ値")), QString());
    EXPECT_EQ(engine.getVariable(QStringLiteral("自分値")), QStringLiteral("自分の"));
    EXPECT_EQ(bytesOf(ini), iniBefore);
    RegistryStore store;
    EXPECT_EQ(
        store.readValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Guard"), QStringLiteral("v")),
        QStringLiteral("1"));
}

// The start-up setting changes only while a debugging host drives the engine.
TEST_F(SettingsGuardTest, StartupSettingOnlyUnderADebuggingHost) {
    engine.commandLine = QStringLiteral("元");
    engine.startMode = StartMode::ScriptFile;
    run(QStringLiteral("起動時設定は、「変えた」\r\n"), true);
    EXPECT_EQ(engine.commandLine, QStringLiteral("元"));
    engine.startMode = StartMode::Debugged;
    run(QStringLiteral("起動時設定は、「変えた」\r\n"), true);
    EXPECT_EQ(engine.commandLine, QStringLiteral("変えた"));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
}

}  // namespace
}  // namespace vel
