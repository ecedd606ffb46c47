// Direct tests of the language core: pieces that are easier to check one by one
// than through scripts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/engine.h"
#include "core/kana.h"
#include "platform/settings_store.h"
#include "platform/textcodec.h"
#include "recording_ui.h"

namespace vel {
namespace {

// Every engine test starts after one run of an empty program with the day's access number, so the
// test's own calls work on an engine that has already run.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The settings file is redirected into the temporary folder. The security test writes
        // through a default-constructed QuenSys and expects the engine to see that value, so both
        // must find this file.
        qputenv("VELMORA_SETTINGS_FILE", dir.filePath(QStringLiteral("s.qrf")).toLocal8Bit());
        engine.setUiHost(&ui);
        engine.run(QString(), Engine::accessNumberOfToday(), QString(), false);
    }
    // Members are destroyed in reverse order, so the engine goes before the RecordingUi it points
    // to, and the temporary folder outlives both.
    QTemporaryDir dir;
    RecordingUi ui;
    Engine engine;
};

// 2^3^2 is 64, so ^ groups from the left, and -2^2 is -4, so the power binds tighter than unary
// minus. 5／0 yields the dividend and ￥ divides to a whole number. Full-width digits and operators
// count like ASCII, 2005/1/1 is plain division, and results show at most 15 significant digits.
TEST_F(EngineTest, ArithmeticFollowsPrioritiesAndLeftAssociativity) {
    const struct {
        const char16_t* expr;
        const char* value;
    } cases[] = {
        {u"1+2*3", "7"},     {u"（1+2）*3", "9"},
        {u"2^3^2", "64"},    {u"1-2-3", "-4"},
        {u"7％3", "1"},      {u"7￥2", "3"},
        {u"5／0", "5"},      {u"１＋２", "3"},
        {u"10/4", "2.5"},    {u"1/3", "0.333333333333333"},
        {u"2*-3", "-6"},     {u"-2^2", "-4"},
        {u"2*(3+4)", "14"},  {u"2×3÷4", "1.5"},
        {u"7.5％2", "0"},    {u"2005/1/1", "2005"},
        {u"10-(2-3)", "11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine.evaluateValue(QString::fromUtf16(c.expr)), QString::fromUtf8(c.value))
            << QString::fromUtf16(c.expr).toStdString();
}

// Indexes start at 1: 配(2)+配(3)*2 is 20+30*2=80, and with x=4, 配（x-2）+1 is 配(2)+1=21. Brackets of
// either width work.
TEST_F(EngineTest, ArithmeticKeepsCallsAndQuotedTextAsOperands) {
    engine.setVariable(QStringLiteral("x"), QStringLiteral("4"));
    engine.setVariable(QStringLiteral("配"), QStringLiteral("10,20,30"));
    EXPECT_EQ(engine.evaluateValue(QStringLiteral("-x")), QStringLiteral("-4"));
    EXPECT_EQ(engine.evaluateValue(QStringLiteral("配（2）+配(3)*2")), QStringLiteral("80"));
    EXPECT_EQ(engine.evaluateValue(QStringLiteral("配（x-2）+1")), QStringLiteral("21"));
    // The same text evaluated twice uses its cached form and sees new values.
    engine.setVariable(QStringLiteral("x"), QStringLiteral("5"));
    EXPECT_EQ(engine.evaluateValue(QStringLiteral("-x")), QStringLiteral("-5"));
}

// The &h form has its first and last byte pairs swapped, so &h0000FF gives 0xFF0000, and
// colourText writes values back the same way. A colour word in kanji, with 色, or in hiragana gives
// the same value, and #255 reads as the plain number 255.
TEST_F(EngineTest, ColoursAsScriptsWriteThem) {
    const struct {
        const char16_t* text;
        qint32 colour;
    } cases[] = {
        {u"赤", 255},        {u"赤色", 255},
        {u"あかいろ", 255},  {u"&h0000FF", 0xFF0000},
        {u"&hFF0000", 0xFF}, {u"#255", 255},
        {u"23", 0},          {u"12", 255},
        {u"肌", 0xB5D8FF},   {u"16", static_cast<qint32>(0x8000000F)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine.parseColour(QString::fromUtf16(c.text)), c.colour)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(Engine::colourText(255), QStringLiteral("&hFF0000"));
    EXPECT_EQ(Engine::colourText(static_cast<qint32>(0x8000000F)), QStringLiteral("&h8000000F"));
}

// With no variable, the whole sum comes from table 201 and is 68. Once 情報 is 1 the variable is
// used instead, so はいといいえ must be 4 in the table, giving 5.
TEST_F(EngineTest, TableEvaluationSeesVariablesFirst) {
    EXPECT_EQ(engine.evaluateWithTable(201, QStringLiteral("情報＋はいといいえ")),
              QStringLiteral("68"));
    engine.setVariable(QStringLiteral("情報"), QStringLiteral("1"));
    EXPECT_EQ(engine.evaluateWithTable(201, QStringLiteral("情報＋はいといいえ")),
              QStringLiteral("5"));
    // A name that is not in the table gives -1 from tableNumber and an empty string from
    // tableValue.
    EXPECT_EQ(engine.vocabulary().tableNumber(201, QStringLiteral("無い")), -1);
    EXPECT_EQ(engine.vocabulary().tableValue(201, QStringLiteral("無い")), QString());
    // A name inside another line is not at a line start.
    EXPECT_EQ(engine.vocabulary().tableValue(201, QStringLiteral("いいえ")), QString());
}

TEST_F(EngineTest, VocabularyKeepsTableOrderAndReadings) {
    // ASSERT_NE ends the test at once if the entry is missing, before the next line reads through
    // it.
    const xxCmdData* susu = engine.vocabulary().statementTable().find(QStringLiteral("すす"));
    ASSERT_NE(susu, nullptr);
    EXPECT_EQ(susu->num, 42);
    const xxCmdData* match =
        engine.vocabulary().statementTable().find(QStringLiteral("パターンマッチ"));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->statement, nullptr);
    EXPECT_EQ(engine.vocabulary().statementTable().find(QStringLiteral("宣言"))->flags, 1);
}

// The settings say False and the run passes access number 0, so trustedRun and securitySetting
// both stay false and guard() refuses the statement.
TEST_F(EngineTest, SecurityRefusesGuardedStatementsInUntrustedRuns) {
    QuenSys store;
    store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("False"));
    Engine untrusted;
    untrusted.setUiHost(&ui);
    untrusted.run(QStringLiteral("「a」を表示"), 0, QString(), false);
    EXPECT_FALSE(untrusted.trustedRun);
    EXPECT_FALSE(untrusted.securitySetting);
    // QChar(3) sits between the operand part and the verb in statementText. The error report shows
    // the statement without it, and errorNumber becomes 99.
    untrusted.statementText = QStringLiteral("「a.txt」を") + QChar(3) + QStringLiteral("削除");
    EXPECT_FALSE(untrusted.guard());
    ASSERT_FALSE(ui.errors.isEmpty());
    EXPECT_TRUE(ui.errors.back().contains(QStringLiteral("「a.txt」を削除")));
    EXPECT_EQ(untrusted.errorNumber, 99);
    // The engine's own start proves itself and is trusted.
    Engine trusted;
    trusted.setUiHost(&ui);
    trusted.run(QString(), Engine::accessNumberOfToday(), QString(), false);
    EXPECT_TRUE(trusted.guard());
}

// foldKey makes ASCII and full-width letters and digits, hiragana and katakana, and half-width
// katakana with its voicing mark fold to the same key, but keeps voiced and unvoiced kana apart.
// KeyMap builds on it: adding 名前a after 名前Ａ fails and keeps 1, removing 名前A deletes that entry,
// and forEach lists the remaining keys in the order they were added.
TEST(KeyFolding, IgnoresCaseWidthAndKanaType) {
    EXPECT_EQ(foldKey(QStringLiteral("ボタン1をクリック")),
              foldKey(QStringLiteral("ボタン１をクリック")));
    EXPECT_EQ(foldKey(QStringLiteral("ABC")), foldKey(QStringLiteral("ａｂｃ")));
    EXPECT_EQ(foldKey(QStringLiteral("ひょうじ")), foldKey(QStringLiteral("ヒョウジ")));
    EXPECT_EQ(foldKey(QStringLiteral("ｶﾞｯｺｳ")), foldKey(QStringLiteral("がっこう")));
    EXPECT_NE(foldKey(QStringLiteral("ガ")), foldKey(QStringLiteral("カ")));
    KeyMap<int> map;
    map.add(QStringLiteral("名前Ａ"), 1);
    map.add(QStringLiteral("b"), 2);
    EXPECT_FALSE(map.add(QStringLiteral("名前a"), 3));
    ASSERT_NE(map.find(QStringLiteral("名前a")), nullptr);
    EXPECT_EQ(*map.find(QStringLiteral("名前a")), 1);
    map.remove(QStringLiteral("名前A"));
    map.add(QStringLiteral("c"), 4);
    QStringList order;
    map.forEach([&](const QString& k, int) { order << k; });
    EXPECT_EQ(order, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

// A half-width kana followed by ﾞ or ﾟ becomes one full-width character and splits back again,
// with ヴ becoming ｳﾞ. Spaces and ASCII letters and digits change width too.
TEST(Kana, WidthAndKanaConversionsCoverHalfWidthKatakana) {
    EXPECT_EQ(toFullWidth(QStringLiteral("ｶﾞｷﾞﾊﾟ abc1")), QStringLiteral("ガギパ　ａｂｃ１"));
    EXPECT_EQ(toHalfWidth(QStringLiteral("ガギパ　ＡＢＣ１ヴ")), QStringLiteral("ｶﾞｷﾞﾊﾟ ABC1ｳﾞ"));
    EXPECT_EQ(toHiragana(QStringLiteral("カタカナヴ")), QStringLiteral("かたかなゔ"));
    EXPECT_EQ(toKatakana(QStringLiteral("ひらがな")), QStringLiteral("ヒラガナ"));
}

// isNumeric trims spaces and accepts full-width digits and &H hex, but not commas or trailing
// letters. toNumber reads the leading digits and gives 0 when there are none. formatNumber keeps
// 15 significant digits, uses E notation from 1E+15 up and for values such as 5.6789E-12, and
// never writes -0. roundHalfEven rounds halves to the even neighbour.
TEST(Numbers, ReadingAndWriting) {
    EXPECT_TRUE(isNumeric(QStringLiteral(" -1.5e3 ")));
    EXPECT_TRUE(isNumeric(QStringLiteral("８０")));
    EXPECT_TRUE(isNumeric(QStringLiteral("&HFF")));
    EXPECT_FALSE(isNumeric(QStringLiteral("1,000")));
    EXPECT_FALSE(isNumeric(QStringLiteral("")));
    EXPECT_FALSE(isNumeric(QStringLiteral("12a")));
    EXPECT_EQ(toNumber(QStringLiteral("12a")), 12);
    EXPECT_EQ(toNumber(QStringLiteral("ａｂ")), 0);
    EXPECT_EQ(formatNumber(1e15), QStringLiteral("1E+15"));
    EXPECT_EQ(formatNumber(123456789012345), QStringLiteral("123456789012345"));
    EXPECT_EQ(formatNumber(0.00001), QStringLiteral("0.00001"));
    EXPECT_EQ(formatNumber(5.6789e-12), QStringLiteral("5.6789E-12"));
    EXPECT_EQ(formatNumber(1e-15), QStringLiteral("1E-15"));
    EXPECT_EQ(formatNumber(-1.2e16), QStringLiteral("-1.2E+16"));
    EXPECT_EQ(formatNumber(999999999999999.4), QStringLiteral("999999999999999"));
    EXPECT_EQ(formatNumber(123.456), QStringLiteral("123.456"));
    EXPECT_EQ(formatNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(formatNumber(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
}

// The text round-trips through the system code page, whose bytes differ from UTF-8. decodeFileText
// recognises both encodings and drops a UTF-8 byte order mark.
TEST(TextCodec, SystemCodePageAndUtf8Detection) {
    const QString text = QStringLiteral("こんにちは、ｶﾅ");
    const QByteArray sjis = toSystemCodePage(text);
    EXPECT_NE(sjis, text.toUtf8());
    EXPECT_EQ(fromSystemCodePage(sjis), text);
    EXPECT_EQ(decodeFileText(sjis), text);
    EXPECT_EQ(decodeFileText(text.toUtf8()), text);
    EXPECT_EQ(decodeFileText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    // ok starts true, so its false value afterwards shows that encodeText reported that the emoji
    // has no CP932 form.
    bool ok = true;
    encodeText(QStringLiteral("😀"), QStringLiteral("CP932"), &ok);
    EXPECT_FALSE(ok);
}

// A fresh file returns the given default. The key name never appears in the raw file, and setting
// a key again rewrites its line, so two keys leave two CRLF line ends. The value {{{Del}}} removes
// a key, has no effect on a missing one, and leaves other keys in place.
TEST(SettingsStore, StoresScrambledAndReplacesInPlace) {
    QTemporaryDir dir;
    QuenSys store(dir.filePath(QStringLiteral("s.qrf")));
    EXPECT_EQ(store.getQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("True")),
              QStringLiteral("True"));
    store.setQSetting(QStringLiteral("名前"), QStringLiteral("値1"));
    store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("False"));
    store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("True"));
    EXPECT_EQ(store.getQSetting(QStringLiteral("Velmora\\Sec")), QStringLiteral("True"));
    EXPECT_EQ(store.getQSetting(QStringLiteral("名前")), QStringLiteral("値1"));
    QFile f(store.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString raw = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(raw.contains(QStringLiteral("Velmora")));
    EXPECT_EQ(raw.count(QStringLiteral("\r\n")), 2);  // replaced, not added
    store.setQSetting(QStringLiteral("無い"), QStringLiteral("{{{Del}}}"));
    store.setQSetting(QStringLiteral("名前"), QStringLiteral("{{{Del}}}"));
    EXPECT_EQ(store.getQSetting(QStringLiteral("名前"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(store.getQSetting(QStringLiteral("Velmora\\Sec")), QStringLiteral("True"));
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// ほげほげ is the unknown word. Only one report appears although the loop would run three times, and 段
// keeps 前, so neither 中, 手順の後, nor the main program's 後 after the call is reached.
TEST_F(EngineTest, CancelInAnErrorReportStopsFromDeepInsideBlocks) {
    // The report of the unknown word, answered 中止, ends the whole run: the
    // loop, the もし block, the 分岐, the procedure and the main program.
    ui.errorAnswer = kCancel;
    engine.run(QStringLiteral("深く\r\n段は、「後」\r\n終了\r\n"
                              "手順は　深く\r\n"
                              "　3回繰り返す\r\n"
                              "　　もし　1＝1　なら\r\n"
                              "　　　1で分岐\r\n"
                              "　　　　1の場合\r\n"
                              "　　　　　段は、「前」\r\n"
                              "　　　　　ほげほげ\r\n"
                              "　　　　　段は、「中」\r\n"
                              "　　　分岐終わり\r\n"
                              "　　もし終わり\r\n"
                              "　繰り返し終わり\r\n"
                              "　段は、「手順の後」\r\n"
                              "終わり\r\n"),
               Engine::accessNumberOfToday(), QString(), false);
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(engine.getVariable(QStringLiteral("段")), QStringLiteral("前"));
}

// parse leaves 「c」で保存 as the verb until extractParticleOperand pulls the で operand out. A
// tab-separated particle list gives tab-separated results, with an empty field for the absent から.
// A full-width space lets the operand follow the verb, a particle inside quotes does not turn an
// assignment into a statement, and the verb of "x = 5" keeps its trailing space.
TEST_F(EngineTest, ParticleOperandsInBothForms) {
    engine.parse(QStringLiteral("「a」を「b」へ「c」で保存"));
    EXPECT_EQ(engine.verb, QStringLiteral("「c」で保存"));
    EXPECT_EQ(engine.extractParticleOperand(QStringLiteral("で")), QStringLiteral("「c」"));
    EXPECT_EQ(engine.objectOperand, QStringLiteral("「a」"));
    EXPECT_EQ(engine.targetOperand, QStringLiteral("「b」"));
    engine.parse(QStringLiteral("AとBを交換"));
    EXPECT_EQ(engine.extractParticleOperandsText(QStringLiteral("と\tから")),
              QStringLiteral("A\t"));
    EXPECT_EQ(engine.objectOperand, QStringLiteral("B"));
    EXPECT_EQ(engine.verb, QStringLiteral("交換"));
    EXPECT_EQ(engine.parse(QStringLiteral("右へ　９０")), ParsedStatement::Statement);
    EXPECT_EQ(engine.verb, QStringLiteral("右へ"));
    EXPECT_EQ(engine.objectOperand, QStringLiteral("９０"));
    EXPECT_EQ(engine.parse(QStringLiteral("９０を右へ")), ParsedStatement::Statement);
    EXPECT_EQ(engine.verb, QStringLiteral("右へ"));
    EXPECT_EQ(engine.objectOperand, QStringLiteral("９０"));
    EXPECT_EQ(engine.parse(QStringLiteral("右へ")), ParsedStatement::Statement);
    EXPECT_EQ(engine.verb, QStringLiteral("右へ"));
    EXPECT_EQ(engine.parse(QStringLiteral("点数は、８０")), ParsedStatement::Assignment);
    EXPECT_EQ(engine.verb, QStringLiteral("点数"));
    EXPECT_EQ(engine.parse(QStringLiteral("xは、「aを」")), ParsedStatement::Assignment);
    EXPECT_EQ(engine.parse(QStringLiteral("xは、aを表示")), ParsedStatement::Statement);
    EXPECT_EQ(engine.parse(QStringLiteral("x = 5")), ParsedStatement::Assignment);
    EXPECT_EQ(engine.verb, QStringLiteral("x "));
}

// dictionaryLineSet replaces an existing key's line or appends a new one after CRLF. csvToList
// turns a comma inside quotes into {**}, and listToCsv turns it back and quotes the text fields,
// leaving the number 1 bare in this case.
TEST(Tables, DictionaryLinesAndCsv) {
    EXPECT_EQ(dictionaryLineSet(QString(), QStringLiteral("a"), QStringLiteral("1")),
              QStringLiteral("a=1"));
    EXPECT_EQ(
        dictionaryLineSet(QStringLiteral("a=1\r\nb=2"), QStringLiteral("b"), QStringLiteral("3")),
        QStringLiteral("a=1\r\nb=3"));
    EXPECT_EQ(dictionaryLineSet(QStringLiteral("a=1"), QStringLiteral("c"), QStringLiteral("3")),
              QStringLiteral("a=1\r\nc=3"));
    EXPECT_EQ(csvToList(QStringLiteral("1,\"x,y\",z")), QStringLiteral("1,x{**}y,z"));
    EXPECT_EQ(listToCsv(QStringLiteral("1,x{**}y,z")), QStringLiteral("1,\"x,y\",\"z\""));
}

}  // namespace
}  // namespace vel
