// The text functions called as scripts call them, through the evaluator, plus
// the format notation and the reading service on their own.
#include "functions/text_functions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

#include "core/engine.h"
#include "functions/functions.h"
#include "functions/furigana.h"
#include "functions/text_format.h"
#include "platform/textcodec.h"
#include "recording_ui.h"

namespace vel {
namespace {

// Each test gets a fresh fixture: a temporary directory that holds the settings file, a recording
// UI that collects reported errors, and an engine with only the text functions registered.
class TextFunctionsTest : public ::testing::Test {
  protected:
    // The settings-file variable is set before the engine first runs, so anything the engine
    // writes to its settings lands in this test's own directory and not in one shared with other
    // tests.
    void SetUp() override {
        // A failed assertion here ends the test before an unusable directory path is put into the
        // environment.
        ASSERT_TRUE(dir.isValid());
        qputenv("VELMORA_SETTINGS_FILE", dir.filePath(QStringLiteral("s.qrf")).toLocal8Bit());
        engine.setUiHost(&ui);
        engine.addHandlers(registerTextFunctions);
        // An empty script is run once with today's access number before any test evaluates
        // expressions on this engine.
        engine.run(QString(), Engine::accessNumberOfToday(), QString(), false);
    }
    // Evaluates the text as a script expression through the engine. Errors are not returned: they
    // reach ui.errors and the engine's error fields, and the value on error is empty in every case
    // these tests check.
    QString eval(const char16_t* text) { return engine.evaluateValue(QString::fromUtf16(text)); }
    // The error number of the only error reported since the last call.
    int lastError() {
        // engine.errorNumber is read only when the UI recorded something, so a number left over
        // from an earlier error never counts. Clearing the list makes each call see only what was
        // reported since the previous call. An error whose message has no number gives 0 here even
        // though ui.errors was not empty.
        const int n = ui.errors.isEmpty() ? 0 : engine.errorNumber;
        ui.errors.clear();
        return n;
    }
    QTemporaryDir dir;
    RecordingUi ui;
    Engine engine;
};

// One expression and the text it must evaluate to. Both are UTF-16 literals, so full-width digits,
// brackets and kana reach the evaluator unchanged.
struct Case {
    const char16_t* expr;
    const char16_t* value;
};

// The fixture pointer is unused. The evaluator is passed as a callable so the lambda can reach the
// fixture's protected eval. EXPECT_EQ does not stop the loop, so every failing case is printed
// with its expression.
void expectAll(TextFunctionsTest* t, std::initializer_list<Case> cases,
               const std::function<QString(const char16_t*)>& eval) {
    (void)t;
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.expr), QString::fromUtf16(c.value))
            << QString::fromUtf16(c.expr).toStdString();
}

// Full-width and ASCII brackets and commas give the same result. Counts past the end are clipped:
// 左 with 10 on three characters gives all three. 後ろから左 with 2 drops two characters from the end:
// 「あいうえお」 gives 「あいう」. 情報 picks the nth field, and a bracketed field keeps its inner commas. 繰り返せ
// with a negative count gives empty text.
TEST_F(TextFunctionsTest, PiecesOfText) {
    expectAll(this,
              {
                  {u"左（「あいう」，２）", u"あい"},
                  {u"左(「あいう」,２)", u"あい"},
                  {u"左（「あいう」，１０）", u"あいう"},
                  {u"右（「あいう」，２）", u"いう"},
                  {u"真ん中（「あいうえお」，２）", u"いうえお"},
                  {u"真ん中（「あいうえお」，２，２）", u"いう"},
                  {u"真ん中（「あいうえお」）", u""},
                  {u"真ん中（「あいうえお」，９）", u""},
                  {u"後ろから左（「あいうえお」，２）", u"あいう"},
                  {u"後ろから左（「あい」，５）", u""},
                  {u"置き換え（「aAaA」，「a」，「b」）", u"bAbA"},
                  {u"情報（「a,「b,c」,d」，２）", u"「b,c」"},
                  {u"情報（「a、b、c」，３）", u"c"},
                  {u"情報（「a、b、c」，４）", u""},
                  {u"スペース削除（「  a b  」）", u"a b"},
                  {u"左のスペース削除（「  a  」）", u"a  "},
                  {u"右のスペース削除（「  a  」）", u"  a"},
                  {u"繰り返せ（３，「ab」）", u"ababab"},
                  {u"繰り返せ（－３，「ab」）", u""},
                  {u"文字数（「あいう」）", u"3"},
                  {u"文字の長さ（「」）", u"0"},
              },
              [this](const char16_t* e) { return eval(e); });
    // None of the clipped or negative-repeat cases above reported an error.
    EXPECT_EQ(lastError(), 0);
}

// Each bad argument gives empty text. A negative count in 左 or 右 reports 5, whether it is written
// with a full-width or an ASCII minus. A start of 0 or a negative length in 真ん中 reports 31.
TEST_F(TextFunctionsTest, NegativeCountsAndBadStartsAreReported) {
    EXPECT_EQ(eval(u"右（「あいう」，－１）"), QString());
    EXPECT_EQ(lastError(), 5);
    EXPECT_EQ(eval(u"左（「あいう」，-1）"), QString());
    EXPECT_EQ(lastError(), 5);
    EXPECT_EQ(eval(u"真ん中（「あいう」，０）"), QString());
    EXPECT_EQ(lastError(), 31);
    EXPECT_EQ(eval(u"真ん中（「あいう」，１，－１）"), QString());
    EXPECT_EQ(lastError(), 31);
    // A text that is not a number counts as 0.
    EXPECT_EQ(eval(u"左（「あいう」，「x」）"), QString());
    EXPECT_EQ(lastError(), 0);
}

// 探せ takes a 1-based start and returns a 1-based position, or 0 when nothing is found. A start of
// 7 in a six-character text gives 0. 後ろから探せ with 0 or no third argument searches from the end.
// With 5, 「bc」 is still found at 5, so the limit applies to where a match starts. いくつ counts
// matches that do not overlap: 「aaaa」 holds 「aa」 twice.
TEST_F(TextFunctionsTest, SearchingAndCounting) {
    expectAll(this,
              {
                  {u"探せ（１，「abcabc」，「c」）", u"3"},
                  {u"探せ（４，「abcabc」，「c」）", u"6"},
                  {u"探せ（７，「abcabc」，「c」）", u"0"},
                  {u"探せ（１，「abcabc」，「x」）", u"0"},
                  {u"後ろから探せ（「abcabc」，「c」，０）", u"6"},
                  {u"後ろから探せ（「abcabc」，「c」）", u"6"},
                  {u"後ろから探せ（「abcabc」，「c」，５）", u"3"},
                  {u"後ろから探せ（「abcabc」，「bc」，５）", u"5"},
                  {u"後ろから探せ（「abcabc」，「x」，０）", u"0"},
                  {u"いくつ（「a,b,c」，「,」）", u"2"},
                  {u"いくつ（「aaaa」，「aa」）", u"2"},
                  {u"いくつ（「」，「a」）", u"0"},
                  {u"何行（「」）", u"1"},
                  {u"行数（「a」＆改行＆「b」）", u"2"},
              },
              [this](const char16_t* e) { return eval(e); });
}

// Returns the nth text between a start mark and the next end mark. A start mark with no end mark
// gives empty text. In 「[]x]」 the ] right after [ is skipped, so the result is 「]x」.
TEST_F(TextFunctionsTest, ExtractBetweenMarks) {
    expectAll(this,
              {
                  {u"取り出せ（１，「<a>x</a><a>y</a>」，「<a>」，「</a>」）", u"x"},
                  {u"取り出せ（２，「<a>x</a><a>y</a>」，「<a>」，「</a>」）", u"y"},
                  {u"取り出せ（３，「<a>x</a><a>y</a>」，「<a>」，「</a>」）", u""},
                  {u"取り出せ（１，「[x」，「[」，「]」）", u""},
                  // At least one character lies between the marks.
                  {u"取り出せ（１，「[]x]」，「[」，「]」）", u"]x"},
              },
              [this](const char16_t* e) { return eval(e); });
}

// A key matches only at the start of a line, so 「xa=0」 is passed over. The first matching line
// wins, giving 1 and not 3. A key that is missing gives empty text.
TEST_F(TextFunctionsTest, DictionaryFindsKeysAtLineStarts) {
    engine.setVariable(QStringLiteral("辞"), QStringLiteral("xa=0\r\na=1\r\nb=2\r\na=3"));
    EXPECT_EQ(eval(u"辞書（辞，「a」）"), QStringLiteral("1"));
    EXPECT_EQ(eval(u"辞書（辞，「b」）"), QStringLiteral("2"));
    EXPECT_EQ(eval(u"辞書（辞，「c」）"), QString());
}

// 表 ends in CR LF, which adds no row: it counts 6 items and 2 rows. 、 also separates items, and
// 配列削除 keeps the separator the list used. 区切れ turns a comma already inside an item into {**}. 配列検索
// returns the 1-based positions of the items that contain the text.
TEST_F(TextFunctionsTest, Lists) {
    engine.setVariable(QStringLiteral("表"), QStringLiteral("a,b,c\r\nd,e,f\r\n"));
    expectAll(
        this,
        {
            {u"配列数（「a,b、c」）", u"3"},
            {u"配列数（表）", u"6"},
            {u"配列数（表，「行」）", u"2"},
            {u"配列数（「a,b,c」，「列」）", u"3"},
            {u"配列数（「」）", u"0"},
            {u"区切れ（「a b」，「 」）", u"a,b"},
            {u"区切れ（「a,b c」，「 」）", u"a{**}b,c"},
            {u"区切れ（「a、b」，「、」）", u"a,b"},
            {u"配列検索（「apple,banana,grape」，「ap」，０）", u"1,3"},
            {u"配列検索（表，「e」，２）", u"2"},
            {u"配列検索（「a,b」，「x」，０）", u""},
            {u"配列取り出し（「apple,banana,grape」，「ap」，０）", u"apple,grape"},
            {u"配列取り出し（「apple,banana,grape」，「ap」，０，「一致しない」）", u"banana"},
            {u"列取り出し（表，２）", u"b,e"},
            {u"配列削除（「a,b,c」，２）", u"a,c"},
            {u"配列削除（「a、b、c」，１）", u"b、c"},
            {u"配列削除（表，２列目）", u"a,c\r\nd,f\r\n"},
            {u"配列削除（表，１行目）", u"d,e,f\r\n"},
            {u"配列削除（表，２行目）", u"a,b,c\r\n"},
        },
        [this](const char16_t* e) { return eval(e); });
    // All the list cases above ran without an error.
    EXPECT_EQ(lastError(), 0);
    EXPECT_EQ(eval(u"配列削除（「a,b」，３）"), QString());
    // Item 3 of a two-item list does not exist, which reports 8.
    EXPECT_EQ(lastError(), 8);
    EXPECT_EQ(eval(u"配列削除（表，０列目）"), QString());
    // Column 0 is refused with 8.
    EXPECT_EQ(lastError(), 8);
    EXPECT_EQ(eval(u"配列削除（表，３行目）"), QString());
    // Row 3 of the two-row table is refused with 8.
    EXPECT_EQ(lastError(), 8);
    EXPECT_EQ(eval(u"配列削除（表，４列目）"), QString());
    // A missing column is reported by its message alone, so errorNumber stays 0 and the message
    // text is checked instead.
    EXPECT_EQ(lastError(), 0);  // a message without a number
    EXPECT_TRUE(engine.lastErrorMessage.startsWith(QStringLiteral("配列の４列目はありません。")));
}

// Case and width conversions also reach full-width letters. Half-width voiced kana such as ｶﾞ
// become one full-width character. アスキー gives a two-byte character as a negative number, and キャラクタ
// turns each value back into its character. バイト文字数 counts 「aあｱ」 as 1 + 2 + 1 = 4.
TEST_F(TextFunctionsTest, Conversions) {
    expectAll(this,
              {
                  {u"大文字（「abcａｂｃ」）", u"ABCＡＢＣ"},
                  {u"小文字（「ABC」）", u"abc"},
                  {u"全角（「ｶﾞｷﾞﾊﾟ abc1」）", u"ガギパ　ａｂｃ１"},
                  {u"半角（「ガギパ　ａｂｃ１」）", u"ｶﾞｷﾞﾊﾟ abc1"},
                  {u"ひらがな（「カタカナｶﾞｯｺｳ」）", u"かたかながっこう"},
                  {u"カタカナ（「ひらがな」）", u"ヒラガナ"},
                  {u"アスキー（「A」）", u"65"},
                  {u"アスキー（「あ」）", u"-32096"},
                  {u"アスキー（「ｱ」）", u"177"},
                  {u"キャラクタ（65）", u"A"},
                  {u"キャラクタ（-32096）", u"あ"},
                  {u"キャラクタ（177）", u"ｱ"},
                  {u"バイト文字数（「aあｱ」）", u"4"},
              },
              [this](const char16_t* e) { return eval(e); });
}

// Matching ignores case, so 「ab」 matches 「Ab」 in 「xAb」. An unbalanced 「(」 gives empty text and
// error 38.
TEST_F(TextFunctionsTest, PatternReplaceChangesTheFirstMatchOnly) {
    EXPECT_EQ(eval(u"パターン置き換え（「abcABC」，「b」，「x」）"), QStringLiteral("axcABC"));
    EXPECT_EQ(eval(u"パターン置き換え（「xAb」，「ab」，「-」）"), QStringLiteral("x-"));
    EXPECT_EQ(eval(u"パターン置き換え（「abc」，「(」，「x」）"), QString());
    EXPECT_EQ(lastError(), 38);
}

// Scrambling twice with the same key gives back the original, while a different key does not. Line
// breaks are left in place. The scrambled text also survives being encoded to the system code page
// and decoded back.
TEST_F(TextFunctionsTest, ScrambleIsItsOwnInverse) {
    const QString text = QStringLiteral("Hello, 世界！ ひらがな カタカナ ｶﾀｶﾅ 123\r\n次");
    engine.setVariable(QStringLiteral("元"), text);
    const QString once = eval(u"簡易符号化（元，１２３）");
    EXPECT_NE(once, text);
    engine.setVariable(QStringLiteral("符"), once);
    EXPECT_EQ(eval(u"簡易符号化（符，１２３）"), text);
    EXPECT_NE(eval(u"簡易符号化（符，１２４）"), text);
    EXPECT_TRUE(once.contains(QStringLiteral("\r\n")));
    // The scrambled text survives the system code page.
    EXPECT_EQ(fromSystemCodePage(toSystemCodePage(once)), once);
}

// Both それ and 応答 read engine.lastResult. 実行形式 follows engine.startMode, which the test sets
// directly.
TEST_F(TextFunctionsTest, RunValues) {
    EXPECT_EQ(eval(u"ＶＥＬのバージョン").left(6), QStringLiteral("0.952."));
    EXPECT_EQ(eval(u"タブ"), QStringLiteral("\t"));
    EXPECT_EQ(eval(u"改行"), QStringLiteral("\r\n"));
    engine.lastResult = QStringLiteral("前の答え");
    EXPECT_EQ(eval(u"それ"), QStringLiteral("前の答え"));
    EXPECT_EQ(eval(u"応答"), QStringLiteral("前の答え"));
    engine.startMode = StartMode::Packed;
    EXPECT_EQ(eval(u"実行形式"), QStringLiteral("実行ファイル"));
    engine.startMode = StartMode::ScriptFile;
    EXPECT_EQ(eval(u"実行形式"), QStringLiteral("VELファイル"));
}

// Key-state probe that reports only key code 'A' (65) as pressed.
bool aDown(int key) {
    return key == 'A';
}

// keyStateCode turns CR LF into 13, a letter into its upper-case code and digit text into its
// number. Before this test sets a probe, every key reads 0. With aDown, 「a」 becomes 65 and reads
// 1, while 66 reads 0. The probe is cleared at the end so later tests do not see it.
TEST_F(TextFunctionsTest, KeyStateAsksTheProbe) {
    EXPECT_EQ(keyStateCode(QStringLiteral("\r\n")), 13);
    EXPECT_EQ(keyStateCode(QStringLiteral("a")), 'A');
    EXPECT_EQ(keyStateCode(QStringLiteral("65")), 65);
    EXPECT_EQ(eval(u"キー状態（「a」）"), QStringLiteral("0"));
    setKeyStateProbe(aDown);
    EXPECT_EQ(eval(u"キー状態（「a」）"), QStringLiteral("1"));
    EXPECT_EQ(eval(u"キー状態（66）"), QStringLiteral("0"));
    setKeyStateProbe(nullptr);
}

// formatValue is called directly, with no engine. Halves round away from zero: 1234.5 gives 1,235
// and -1234.5 gives -1,235. A trailing comma divides by 1000, so 1234567 gives 1,235. The sections
// after ; apply to negatives and to zero. A value that is not a number comes back unchanged, @
// fills from the right unless the format starts with !, and empty input gives empty text.
TEST(TextFormat, Numbers) {
    const struct {
        const char16_t* value;
        const char16_t* format;
        const char16_t* result;
    } cases[] = {
        {u"1234567.891", u"#,##0.00", u"1,234,567.89"},
        {u"1234.5", u"#,##0", u"1,235"},
        {u"-1234.5", u"#,##0", u"-1,235"},
        {u"5", u"000", u"005"},
        {u"0.5", u"#.00", u".50"},
        {u"0.5", u"0.0#", u"0.5"},
        {u"1.005", u"0.00", u"1.01"},
        {u"0.256", u"0.0%", u"25.6%"},
        {u"1234567", u"#,##0,", u"1,235"},
        {u"1234567", u"000-0000", u"123-4567"},
        {u"-5", u"0;(0)", u"(5)"},
        {u"0", u"0;(0);ゼロ", u"ゼロ"},
        {u"1234.5", u"0.00E+00", u"1.23E+03"},
        {u"0.00012", u"0.0E+00", u"1.2E-04"},
        {u"1234", u"#,##0円", u"1,234円"},
        {u"-0.001", u"0.00", u"0.00"},
        {u"abc", u"0.00", u"abc"},
        {u"1234.5", u"General Number", u"1234.5"},
        {u"1234.5", u"Currency", u"￥1,235"},
        {u"1234.5", u"Fixed", u"1234.50"},
        {u"1234.5", u"Standard", u"1,234.50"},
        {u"0.5", u"Percent", u"50.00%"},
        {u"1234.5", u"Scientific", u"1.23E+03"},
        {u"0", u"Yes/No", u"No"},
        {u"3", u"True/False", u"True"},
        {u"abc", u"@@@@@", u"  abc"},
        {u"abc", u">@", u"ABC"},
        {u"ab", u"!@@@@", u"ab  "},
        {u"1", u"#.##", u"1."},
        {u"0", u"#", u""},
        {u"123", u"0000.00", u"0123.00"},
        {u"12345", u"#,#", u"12,345"},
        {u"-1234.5", u"#,##0.00;▲#,##0.00", u"▲1,234.50"},
        {u"１２３", u"0.0", u"123.0"},
        {u"1E+20", u"#,##0", u"100,000,000,000,000,000,000"},
        {u"0.5", u"0%", u"50%"},
        {u"7", u"\\#0", u"#7"},
        {u"7", u"\"No.\"0", u"No.7"},
        {u"", u"0.00", u""},
    };
    // A failure prints both the value and the format, because many cases share one.
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(QString::fromUtf16(c.value), QString::fromUtf16(c.format)),
                  QString::fromUtf16(c.result))
            << QString::fromUtf16(c.value).toStdString() << " / "
            << QString::fromUtf16(c.format).toStdString();
    // formatPercent multiplies by 100 and groups thousands: -12.3456 gives -1,234.56%.
    // formatCurrency puts the minus sign before the yen sign.
    EXPECT_EQ(formatPercent(0.5), QStringLiteral("50.00%"));
    EXPECT_EQ(formatPercent(-12.3456), QStringLiteral("-1,234.56%"));
    EXPECT_EQ(formatCurrency(1234.5), QStringLiteral("￥1,235"));
    EXPECT_EQ(formatCurrency(-1234), QStringLiteral("-￥1,234"));
}

// m after h reads as minutes ("hh:mm" gives 15:04); elsewhere it is the month. A bare number is
// taken as a date, with 46369 giving 2026/12/13. Era formats switch names between 2019/4/30 and
// 2019/5/1. A time with no date under General Date shows only the time.
TEST(TextFormat, Dates) {
    const struct {
        const char16_t* value;
        const char16_t* format;
        const char16_t* result;
    } cases[] = {
        {u"2026/12/13 9:05:03", u"yyyy/mm/dd hh:nn:ss", u"2026/12/13 09:05:03"},
        {u"2026/12/13 9:05:03", u"yyyy年m月d日 h時n分s秒", u"2026年12月13日 9時5分3秒"},
        {u"2026/12/13", u"aaa", u"日"},
        {u"2026/12/14", u"aaaa", u"月曜日"},
        {u"2026/12/13", u"ddd dddd", u"Sun Sunday"},
        {u"2026/12/13", u"mmm mmmm yy", u"Dec December 26"},
        {u"2026/12/13 15:04", u"hh:mm", u"15:04"},
        {u"2026/12/13 15:04", u"h:mm AM/PM", u"3:04 PM"},
        {u"2026/12/13 15:04", u"AMPM h時", u"午後 3時"},
        {u"2026/1/1", u"w ww q y", u"5 1 1 1"},
        {u"2026/1/4", u"w ww", u"1 2"},
        {u"2026年12月13日", u"yyyy-mm-dd", u"2026-12-13"},
        {u"2019/5/1", u"ggge年", u"令和1年"},
        {u"2019/4/30", u"gge年", u"平31年"},
        {u"2026/12/13 9:05:03", u"Long Date", u"2026年12月13日"},
        {u"2026/12/13 9:05:03", u"Short Date", u"2026/12/13"},
        {u"2026/12/13 9:05:03", u"Long Time", u"9:05:03"},
        {u"2026/12/13 9:05:03", u"Short Time", u"09:05"},
        {u"2026/12/13 9:05:03", u"General Date", u"2026/12/13 9:05:03"},
        {u"46369", u"yyyy/mm/dd", u"2026/12/13"},
        {u"午後 3:30", u"hh:nn", u"15:30"},
        {u"2026/12/13", u"\"d\"d", u"d13"},
        {u"abc", u"yyyy", u"abc"},
        {u"2026/12/13", u"m/d", u"12/13"},
        {u"2026/12/13", u"yyyymmdd", u"20261213"},
        {u"2026/12/13 9:05", u"hh時mm分", u"09時05分"},
        {u"2026/12/13 21:05", u"Medium Time", u"09:05 午後"},
        {u"2026/12/13 0:00:00", u"c", u"2026/12/13"},
        {u"10:30", u"General Date", u"10:30:00"},
    };
    // Each failure prints the value and the format.
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(QString::fromUtf16(c.value), QString::fromUtf16(c.format)),
                  QString::fromUtf16(c.result))
            << QString::fromUtf16(c.value).toStdString() << " / "
            << QString::fromUtf16(c.format).toStdString();
}

// Kanji are replaced by their hiragana reading while spaces and Latin letters pass through. The
// test needs a dictionary on the machine, and the problem text is printed if the call fails.
TEST(Furigana, ReadsKanjiInHiragana) {
    QString reading, problem;
    ASSERT_TRUE(furiganaOf(QStringLiteral("漢字を読む"), &reading, &problem))
        << problem.toStdString();
    EXPECT_EQ(reading, QStringLiteral("かんじをよむ"));
    ASSERT_TRUE(furiganaOf(QStringLiteral("東京 ABC"), &reading, &problem));
    EXPECT_EQ(reading, QStringLiteral("とうきょう ABC"));
}

// Pointing the dictionary variable at a missing directory makes furiganaOf return false with a
// problem text. The variable is unset afterwards, because EXPECT does not abort the test, so later
// tests get the default dictionary back.
TEST(Furigana, MissingDictionaryIsAFailure) {
    qputenv("VELMORA_MECAB_DICDIR", "/nonexistent/dictionary");
    QString reading, problem;
    EXPECT_FALSE(furiganaOf(QStringLiteral("漢字"), &reading, &problem));
    EXPECT_FALSE(problem.isEmpty());
    qunsetenv("VELMORA_MECAB_DICDIR");
}

// The script function turns the failure into error 27 and empty text. After the variable is unset,
// the same engine reads successfully, so the first failure is not kept for later calls.
TEST_F(TextFunctionsTest, FuriganaWithoutDictionaryReportsError27) {
    qputenv("VELMORA_MECAB_DICDIR", "/nonexistent/dictionary");
    EXPECT_EQ(eval(u"ふりがな（「漢字」）"), QString());
    EXPECT_EQ(lastError(), 27);
    qunsetenv("VELMORA_MECAB_DICDIR");
    EXPECT_EQ(eval(u"ふりがな（「漢字」）"), QStringLiteral("かんじ"));
    EXPECT_EQ(lastError(), 0);
}

}  // namespace
}  // namespace vel
