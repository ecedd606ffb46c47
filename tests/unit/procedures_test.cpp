// The statements around procedures at engine level: where errors in included
// files and in declared functions are reported, and what "実行" restores.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/engine.h"
#include "recording_ui.h"

namespace vel {
namespace {

// Fixture that runs scripts with settings in a temporary file. Script files are written into the
// temporary directory and errors are recorded.
class ProcedureStatementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("VELMORA_SETTINGS_FILE", dir.filePath(QStringLiteral("s.qrf")).toLocal8Bit());
        engine.setUiHost(&ui);
    }
    // Writes the text as UTF-8 into the temporary directory and returns the full path, which the
    // scripts and the expected messages then use.
    QString write(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    void run(const QString& script) {
        engine.run(script, Engine::accessNumberOfToday(), QString(), false);
    }
    QTemporaryDir dir;
    RecordingUi ui;
    Engine engine;
};

TEST_F(ProcedureStatementTest, ErrorsInIncludedFilesNameTheFileAndItsLine) {
    const QString lib =
        write(QStringLiteral("lib.txt"), QStringLiteral("手順は　壊れ\r\n　ほげ\r\n終わり\r\n"));
    run(QStringLiteral("「%1」を参照\r\n壊れ\r\nふが\r\n").arg(lib));
    ASSERT_EQ(ui.errors.size(), 2);
    EXPECT_TRUE(ui.errors[0].endsWith(QStringLiteral("［%1 2行目　エラー番号1］").arg(lib)))
        << ui.errors[0].toStdString();
    EXPECT_TRUE(ui.errors[1].endsWith(QStringLiteral("［3行目　エラー番号1］")))
        << ui.errors[1].toStdString();
}

TEST_F(ProcedureStatementTest, DeclaredLinesAfterAnIncludeAreNotTheIncludedFiles) {
    const QString lib =
        write(QStringLiteral("lib.txt"), QStringLiteral("手順は　何か\r\n終わり\r\n"));
    // The declaration comes after the include, so it must keep the main program's line number, not
    // a line of lib.txt.
    run(QStringLiteral("「%1」を参照\r\n「velmora_none_libのf」をＦとして宣言\r\n1をＦ\r\n")
            .arg(lib));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.errorNumber, 601);
    EXPECT_FALSE(ui.errors[0].contains(lib)) << ui.errors[0].toStdString();
    // The line that declared the word, in the program's own numbering.
    EXPECT_TRUE(ui.errors[0].endsWith(QStringLiteral("［2行目　エラー番号601］")))
        << ui.errors[0].toStdString();
}

TEST_F(ProcedureStatementTest, SubProgramsLeaveTheCallerAsItWas) {
    const QString sub = write(QStringLiteral("sub.txt"),
                              QStringLiteral("値は、「子」\r\n抜ける\r\nほげ\r\n終了\r\n"));
    run(QStringLiteral("手順は　呼ぶ\r\n　「%1」を実行\r\n　値は、値＆「と親」\r\n終わり\r\n"
                       "呼ぶ\r\n")
            .arg(sub));
    // The sub-program's top-level "抜ける" does not end the calling procedure.
    EXPECT_EQ(engine.getVariable(QStringLiteral("値")), QStringLiteral("子と親"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].endsWith(QStringLiteral("［%1 3行目　エラー番号1］").arg(sub)))
        << ui.errors[0].toStdString();
    // After the sub-program, the caller's procedure table, program lines and empty include map are
    // restored.
    EXPECT_TRUE(engine.procedureTable.contains(QStringLiteral("呼ぶ")));
    EXPECT_EQ(engine.programLines.value(0), QStringLiteral("手順は　呼ぶ"));
    EXPECT_TRUE(engine.includeMap.isEmpty());
}

TEST_F(ProcedureStatementTest, TheCallerKeepsRunningDuringASubProgram) {
    const QString sub = write(QStringLiteral("sub.txt"), QStringLiteral("終了\r\n"));
    // A top-level run that finishes returns runState to Idle.
    engine.run(QStringLiteral("「%1」を実行\r\n").arg(sub), Engine::accessNumberOfToday(),
               QString(), false);
    EXPECT_EQ(engine.runState, RunState::Idle);
    // While the caller runs, a nested run does not make the state read as ended.
    engine.runState = RunState::Running;
    // runComnd runs one statement while runState is already Running. The nested run leaves it
    // Running and requests no stop.
    engine.runComnd(QStringLiteral("「%1」を実行").arg(sub));
    EXPECT_EQ(engine.runState, RunState::Running);
    EXPECT_FALSE(engine.stopRequested);
}

TEST_F(ProcedureStatementTest, CancelInASubProgramStopsTheWholeProgram) {
    const QString sub = write(QStringLiteral("sub.txt"), QStringLiteral("ほげ\r\n子は、1\r\n"));
    // Answering the error dialog with cancel stops both the sub-program, whose 子 is never set, and
    // the caller, whose 親 is never set.
    ui.errorAnswer = kCancel;
    run(QStringLiteral("「%1」を実行\r\n親は、1\r\n").arg(sub));
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.getVariable(QStringLiteral("子")), kNotFound);
    EXPECT_EQ(engine.getVariable(QStringLiteral("親")), kNotFound);
    EXPECT_TRUE(engine.stopRequested);
    // The host's own interface is back in place.
    EXPECT_EQ(&engine.ui(), &ui);
}

TEST_F(ProcedureStatementTest, MissingFilesAreReported) {
    // 実行 and 参照 both report a missing file with the same message form and error 201.
    run(QStringLiteral("「無い.txt」を実行\r\n「無い.txt」を参照\r\n"));
    ASSERT_EQ(ui.errors.size(), 2);
    EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("無い.txtが見つかりません。")));
    EXPECT_TRUE(ui.errors[1].startsWith(QStringLiteral("無い.txtが見つかりません。")));
    EXPECT_EQ(engine.errorNumber, 201);
}

TEST_F(ProcedureStatementTest, IncludedApostrophesMarkCommentsOnlyOutsideTexts) {
    // The apostrophe inside 「it's」 stays part of the text. The one after the closing 」 starts a
    // comment, so the line still parses.
    const QString lib =
        write(QStringLiteral("lib.txt"),
              QStringLiteral("手順は　引用\r\n　値は、「it's」 ' note\r\n終わり\r\n"));
    run(QStringLiteral("「%1」を参照\r\n引用\r\n").arg(lib));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|').toStdString();
    EXPECT_EQ(engine.getVariable(QStringLiteral("値")), QStringLiteral("it's"));
}

TEST_F(ProcedureStatementTest, DeclarationsNeedANewWord) {
    // 宣言 without "<name>として" gives error 35.
    run(QStringLiteral("「表示」を宣言\r\n"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.errorNumber, 35);
}

}  // namespace
}  // namespace vel
