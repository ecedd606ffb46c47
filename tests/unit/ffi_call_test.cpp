// Library calls: finding a library by a short name, integer and text-buffer
// arguments, write-back, and the statements "呼び出せ" and "宣言" on top of them.
#include "platform/ffi_call.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "core/engine.h"
#include "recording_ui.h"
#include "platform/settings_store.h"

namespace vel {
namespace {

// Reports whether a name is in the candidate list, wherever it appears.
bool hasCandidate(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Builds an argument passed as a 32-bit integer. Only the number field is set.
ForeignArgument number(std::int32_t n) {
    ForeignArgument a;
    a.number = n;
    return a;
}

// Builds an argument passed as a text buffer. After the call, text holds what the function left in
// the buffer.
ForeignArgument text(const std::string& s) {
    ForeignArgument a;
    a.isText = true;
    a.text = s;
    return a;
}

// A short name is tried first as given, then with "lib" and ".so" forms added. A name that already
// starts with "lib" gets no second prefix. A ".dll" name maps to "lib<name>.so". A full path
// ending in ".so" gives only itself. A path without a suffix gets ".so" appended, but the "lib"
// prefix is not put in front of the path.
TEST(ForeignCallTest, ShortNamesFindSharedObjects) {
    const auto c = foreignLibraryCandidates("c");
    EXPECT_EQ(c.front(), "c");
    EXPECT_TRUE(hasCandidate(c, "libc.so"));
    EXPECT_TRUE(hasCandidate(c, "libc.so.6"));
    const auto libc = foreignLibraryCandidates("libc");
    EXPECT_TRUE(hasCandidate(libc, "libc.so.6"));
    EXPECT_FALSE(hasCandidate(libc, "liblibc.so"));
    const auto dll = foreignLibraryCandidates("user32.dll");
    EXPECT_TRUE(hasCandidate(dll, "libuser32.so"));
    const auto path = foreignLibraryCandidates("/opt/x/libfoo.so");
    EXPECT_EQ(path.size(), 1u);
    const auto plainPath = foreignLibraryCandidates("./lib/foo");
    EXPECT_TRUE(hasCandidate(plainPath, "./lib/foo.so"));
    EXPECT_FALSE(hasCandidate(plainPath, "lib./lib/foo.so"));
}

// strlen does not write to its buffer, so the text comes back unchanged.
TEST(ForeignCallTest, CallsTheCLibrary) {
    std::vector<ForeignArgument> args{number(-42)};
    std::int32_t result = 0;
    ASSERT_EQ(callForeignFunction("libc", "abs", args, &result), ForeignCallStatus::Ok);
    EXPECT_EQ(result, 42);
    args = {text("abcd")};
    ASSERT_EQ(callForeignFunction("c", "strlen", args, &result), ForeignCallStatus::Ok);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(args[0].text, "abcd");
}

TEST(ForeignCallTest, ReportsMissingLibrariesAndFunctions) {
    std::vector<ForeignArgument> args;
    // Starts at 7 so the next check shows that a failed call resets the result to 0.
    std::int32_t result = 7;
    EXPECT_EQ(callForeignFunction("velmora_no_such_library", "f", args, &result),
              ForeignCallStatus::LibraryMissing);
    EXPECT_EQ(result, 0);
    // An empty library name and an empty function name are reported as missing, not as call
    // failures.
    EXPECT_EQ(callForeignFunction("", "abs", args, &result), ForeignCallStatus::LibraryMissing);
    EXPECT_EQ(callForeignFunction("libc", "velmora_no_such_function", args, &result),
              ForeignCallStatus::FunctionMissing);
    EXPECT_EQ(callForeignFunction("libc", "", args, &result), ForeignCallStatus::FunctionMissing);
}

TEST(ForeignCallTest, RefusesMoreArgumentsThanItCanPass) {
    // One argument more than kMaxForeignArguments gives CallFailed, even though abs itself exists.
    std::vector<ForeignArgument> args(kMaxForeignArguments + 1, number(1));
    std::int32_t result = 0;
    EXPECT_EQ(callForeignFunction("libc", "abs", args, &result), ForeignCallStatus::CallFailed);
}

TEST(ForeignCallTest, TextBuffersAreWritableAndComeBack) {
    std::vector<ForeignArgument> args{text("abc-xyz")};
    std::int32_t result = 0;
    // VELMORA_TESTLIB names the helper library built for these tests. vt_upper's result is its own
    // return value, separate from the text written back into args[0].
    ASSERT_EQ(callForeignFunction(VELMORA_TESTLIB, "vt_upper", args, &result),
              ForeignCallStatus::Ok);
    EXPECT_EQ(result, 6);
    EXPECT_EQ(args[0].text, "ABC-XYZ");
    // A short text still gets a buffer of the full size.
    args = {text("a"), number(1000)};
    ASSERT_EQ(callForeignFunction(VELMORA_TESTLIB, "vt_fill", args, &result),
              ForeignCallStatus::Ok);
    EXPECT_EQ(result, 1000);
    EXPECT_EQ(args[0].text, std::string(1000, '*'));
    // A long text gets room for itself and its end mark.
    args = {text(std::string(3000, 'q'))};
    ASSERT_EQ(callForeignFunction(VELMORA_TESTLIB, "vt_upper", args, &result),
              ForeignCallStatus::Ok);
    EXPECT_EQ(args[0].text, std::string(3000, 'Q'));
}

// Five numbered arguments coming back as 12345 show they reach the function in vector order.
// vt_add shows a negative argument keeps its sign.
TEST(ForeignCallTest, ArgumentsArriveInOrder) {
    std::vector<ForeignArgument> args{number(1), number(2), number(3), number(4), number(5)};
    std::int32_t result = 0;
    ASSERT_EQ(callForeignFunction(VELMORA_TESTLIB, "vt_order", args, &result),
              ForeignCallStatus::Ok);
    EXPECT_EQ(result, 12345);
    args = {number(-7), number(3)};
    ASSERT_EQ(callForeignFunction(VELMORA_TESTLIB, "vt_add", args, &result), ForeignCallStatus::Ok);
    EXPECT_EQ(result, -4);
}

// Fixture that runs whole scripts through the engine, with settings in a temporary file and errors
// recorded.
class LibraryStatementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("VELMORA_SETTINGS_FILE", dir.filePath(QStringLiteral("s.qrf")).toLocal8Bit());
        engine.setUiHost(&ui);
    }
    void run(const QString& script) {
        engine.run(script, Engine::accessNumberOfToday(), QString(), false);
    }
    // The test library's path as a QString, for placing into scripts with arg().
    static QString lib() { return QString::fromLocal8Bit(VELMORA_TESTLIB); }
    QTemporaryDir dir;
    RecordingUi ui;
    Engine engine;
};

TEST_F(LibraryStatementTest, DeclaredFunctionsTakeTheOperandAndLeaveTheResult) {
    // The declaration has the form 「<library>の<function>」を<name>として宣言. Writing the operand before
    // を<name> calls the function with it, here abs(-17).
    run(QStringLiteral("「libcのabs」をＡＢＳとして宣言\r\n-17をＡＢＳ\r\n"));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|').toStdString();
    EXPECT_EQ(engine.lastResult, QStringLiteral("17"));
    // The procedure's own variable is back to what it was: absent.
    EXPECT_EQ(engine.getVariable(QStringLiteral("ＡＢＳ")), kNotFound);
}

TEST_F(LibraryStatementTest, NumbersInQuotesArePassedAsText) {
    // The quotes make 12345 a text, so strlen receives a buffer and counts five characters instead
    // of taking an integer.
    run(QStringLiteral("「libcのstrlen」を長さとして宣言\r\n「12345」を長さ\r\n"));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|').toStdString();
    EXPECT_EQ(engine.lastResult, QStringLiteral("5"));
}

TEST_F(LibraryStatementTest, TextGoesInTheSystemCodePage) {
    // "日本" is four bytes in code page 932 (six in UTF-8).
    qunsetenv("VELMORA_CODEPAGE");
    run(QStringLiteral("「libcのstrlen」を長さとして宣言\r\n「日本」を長さ\r\n"));
    EXPECT_EQ(engine.lastResult, QStringLiteral("4"));
}

TEST_F(LibraryStatementTest, BareNamesReceiveTheirBuffersBack) {
    // A bare variable name as an operand passes the variable's value as a buffer and writes the
    // buffer back into the same variable afterwards. 文 becomes upper case, and 印 gains the
    // character that vt_append_a adds.
    run(QStringLiteral("「%1のvt_upper」を大文字化として宣言\r\n"
                       "文は、「hello, world」\r\n"
                       "数は、3\r\n"
                       "文を大文字化\r\n"
                       "「%1のvt_append_a」を足すとして宣言\r\n"
                       "印は、「x」\r\n"
                       "印を足す\r\n")
            .arg(lib()));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|').toStdString();
    EXPECT_EQ(engine.getVariable(QStringLiteral("文")), QStringLiteral("HELLO, WORLD"));
    EXPECT_EQ(engine.getVariable(QStringLiteral("印")), QStringLiteral("xあ"));
    EXPECT_EQ(engine.lastResult, QStringLiteral("3"));
}

TEST_F(LibraryStatementTest, SeveralArgumentsAndWriteBackRules) {
    // Operands are separated by 、. 個 holds 2.6 but is passed as an integer, and the "***" written
    // back into 欄 shows that it arrived as 3. The second call passes only literals, so nothing is
    // written back, and its result 4 is left in lastResult.
    run(QStringLiteral("「%1のvt_fill」を埋めるとして宣言\r\n"
                       "欄は、「a」\r\n"
                       "個は、2.6\r\n"
                       "欄、個を埋める\r\n"
                       "「b」、4を埋める\r\n")
            .arg(lib()));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|').toStdString();
    EXPECT_EQ(engine.getVariable(QStringLiteral("欄")), QStringLiteral("***"));
    // A number passed by value is not written back.
    EXPECT_EQ(engine.getVariable(QStringLiteral("個")), QStringLiteral("2.6"));
    EXPECT_EQ(engine.lastResult, QStringLiteral("4"));
}

TEST_F(LibraryStatementTest, MissingLibraryAndFunctionAreReported) {
    // A missing library gives error 601, and its message starts with the library name as written
    // in the declaration.
    run(QStringLiteral("「velmora_no_such_libのf」をＦとして宣言\r\n1をＦ\r\n"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].startsWith(
        QStringLiteral("DLLファイル　velmora_no_such_libが見つかりません。")));
    EXPECT_EQ(engine.errorNumber, 601);
    ui.errors.clear();
    // A library that loads but lacks the function gives error 602.
    run(QStringLiteral("「libcのvelmora_no_such_function」をＧとして宣言\r\n1をＧ\r\n"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].startsWith(
        QStringLiteral("DLL関数　velmora_no_such_functionが見つかりません。")));
    EXPECT_EQ(engine.errorNumber, 602);
}

TEST_F(LibraryStatementTest, StatementWordsCannotBeDeclared) {
    // Declaring a name that is already a statement word gives error 605, and the word is not added
    // to procedureTable.
    run(QStringLiteral("「libcのabs」を表示として宣言\r\n"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.errorNumber, 605);
    EXPECT_FALSE(engine.procedureTable.contains(QStringLiteral("表示")));
    ui.errors.clear();
    // The same error is given when the declared text does not have the library-and-function form.
    run(QStringLiteral("「表示」を待てとして宣言\r\n"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.errorNumber, 605);
}

TEST_F(LibraryStatementTest, UntrustedRunsNeedPermission) {
    // The setting is written to the temporary settings file chosen in SetUp. With Velmora\Sec set
    // to False and access number 0, the library call is refused with error 99. 文 keeps "abc", so
    // nothing was called or written back.
    QuenSys store;
    store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("False"));
    engine.run(QStringLiteral("「%1のvt_upper」を大文字化として宣言\r\n"
                              "文は、「abc」\r\n"
                              "文を大文字化\r\n")
                   .arg(lib()),
               0, QString(), false);
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.errorNumber, 99);
    EXPECT_EQ(engine.getVariable(QStringLiteral("文")), QStringLiteral("abc"));
    // Setting the value to True lets the same script, with the same access number, call the
    // library.
    store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("True"));
    ui.errors.clear();
    engine.run(QStringLiteral("「%1のvt_upper」を大文字化として宣言\r\n"
                              "文は、「abc」\r\n"
                              "文を大文字化\r\n")
                   .arg(lib()),
               0, QString(), false);
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(engine.getVariable(QStringLiteral("文")), QStringLiteral("ABC"));
}

}  // namespace
}  // namespace vel
