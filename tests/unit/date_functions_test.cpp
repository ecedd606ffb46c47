// The date and number functions called as scripts call them, through the
// engine's evaluator, including the forms of a user's locale.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/engine.h"
#include "recording_ui.h"
#include "functions/functions.h"

namespace vel {
namespace {

// Fixture that gives each test a fresh engine with the date/time and number handlers added and its
// UI output recorded. The settings file is kept in a temporary directory. Any outside
// VELMORA_LOCALE is removed during the test and put back afterwards.
class DateFunctionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Settings go to a file inside the temporary directory, so the run never touches the
        // user's real settings file.
        qputenv("VELMORA_SETTINGS_FILE", dir.filePath(QStringLiteral("s.qrf")).toLocal8Bit());
        saved = qgetenv("VELMORA_LOCALE");
        // qgetenv gives an empty value both for an unset variable and for one set to empty, so
        // hadLocale is kept to tell TearDown whether to restore or unset.
        hadLocale = qEnvironmentVariableIsSet("VELMORA_LOCALE");
        qunsetenv("VELMORA_LOCALE");
        // The UI host is set before the run so that errors reach ui.errors, which the tests
        // inspect.
        engine.setUiHost(&ui);
        engine.addHandlers(registerDateTimeFunctions);
        engine.addHandlers(registerNumberFunctions);
        engine.run(QString(), Engine::accessNumberOfToday(), QString(), false);
    }
    void TearDown() override {
        if (hadLocale)
            qputenv("VELMORA_LOCALE", saved);
        else
            qunsetenv("VELMORA_LOCALE");
    }
    // Evaluates one expression in script syntax and returns its text. A failing function gives an
    // empty string and adds a message to ui.errors.
    QString value(const char16_t* text) { return engine.evaluateValue(QString::fromUtf16(text)); }

    QTemporaryDir dir;
    RecordingUi ui;
    Engine engine;
    QByteArray saved;
    bool hadLocale = false;
};

TEST_F(DateFunctionsTest, JapaneseFormsByDefault) {
    EXPECT_EQ(value(u"日付形式（「2001-1-31」）"), QStringLiteral("2001/01/31"));
    EXPECT_EQ(value(u"曜日名（「2001/1/31」）"), QStringLiteral("水曜日"));
    // Month 13 rolls over into the next year: (2001, 13, 1) becomes 2002/01/01.
    EXPECT_EQ(value(u"今（２００１，１３，１，０，０，０）"), QStringLiteral("2002/01/01 0:00:00"));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(DateFunctionsTest, UserLocaleFormsWhenTheSettingNamesOne) {
    qputenv("VELMORA_LOCALE", "en_US");
    EXPECT_EQ(value(u"日付形式（「2001/1/31」）"), QStringLiteral("1/31/2001"));
    EXPECT_EQ(value(u"日付形式（「1/31/2001」）"), QStringLiteral("1/31/2001"));
    EXPECT_EQ(value(u"曜日名（「1/31/2001」）"), QStringLiteral("Wednesday"));
    // Adding one month to 31 January 2001 gives 28 February, the last day of that month, because
    // 2001 is not a leap year.
    EXPECT_EQ(value(u"日付計算（「月」，１，「1/31/2001」）"), QStringLiteral("2/28/2001"));
    EXPECT_EQ(value(u"日付差（「日」，「1/1/2001」，「1/31/2001」）"), QStringLiteral("30"));
    // The clock's texts read back as the same day in these forms.
    EXPECT_EQ(value(u"日付形式（今）"), value(u"日付"));
    EXPECT_EQ(value(u"年（今）"), value(u"年（日付）"));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
    // The locale is read at each evaluation, not at SetUp. Unsetting it here switches the same
    // engine back to the year-first form.
    qunsetenv("VELMORA_LOCALE");
    EXPECT_EQ(value(u"日付形式（「2001/1/31」）"), QStringLiteral("2001/01/31"));
}

TEST_F(DateFunctionsTest, FailuresReportAndGiveNothing) {
    EXPECT_EQ(value(u"年（「いつか」）"), QString());
    EXPECT_EQ(value(u"平方根（－４）"), QString());
    EXPECT_EQ(value(u"平均（「」，０）"), QString());
    // Each failing call adds exactly one message, in call order, so index 0 is the date, 1 the
    // square root and 2 the average.
    ASSERT_EQ(ui.errors.size(), 3);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("エラー番号8")));
    EXPECT_TRUE(ui.errors[1].contains(QStringLiteral("エラー番号4")));
    EXPECT_TRUE(ui.errors[2].contains(QStringLiteral("エラー番号34")));
}

}  // namespace
}  // namespace vel
