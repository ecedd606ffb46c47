// Reading a whole text file: lone LFs become CR LF while decoding, in every
// form a file can take, and large files come back whole.
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "platform/textcodec.h"

using namespace vel;

namespace {

struct LineEndCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

}  // namespace

TEST(FileLineEnds, LoneLineFeedsBecomeCrLfInEveryForm) {
    const QString kanji = QStringLiteral("漢字");
    const QByteArray sjis = encodeText(kanji, QStringLiteral("CP932"));
    const QByteArray utf8 = kanji.toUtf8();
    const LineEndCase cases[] = {
        {"ascii", "\na\nb\r\nc\n", QStringLiteral("\r\na\r\nb\r\nc\r\n")},
        {"ascii without LF", "a\rb", QStringLiteral("a\rb")},
        {"code page", sjis + "\n" + sjis + "\r\n\n", kanji + "\r\n" + kanji + "\r\n\r\n"},
        {"utf-8", utf8 + "\n\n" + utf8, kanji + "\r\n\r\n" + kanji},
        {"utf-8 with mark", "\xEF\xBB\xBF" + utf8 + "\n", kanji + "\r\n"},
        {"damaged utf-8", utf8 + utf8 + utf8 + utf8 + "\xFF\n",
         kanji + kanji + kanji + kanji + QChar(0xFFFD) + "\r\n"},
        {"bad code-page byte before LF", sjis + "\x81\n", kanji + QChar(0xFFFD) + "\r\n"},
    };
    for (const LineEndCase& c : cases) {
        EXPECT_EQ(decodeFileTextCrLf(c.bytes), c.expected) << c.name;
        EXPECT_EQ(decodeTextFileBytes(c.bytes), c.expected) << c.name;
    }
}

TEST(FileLineEnds, LargeCodePageTextRoundTrips) {
    // Large enough for the buffers to be advised and grown in large pages.
    QString line = QStringLiteral("漢字とかな ASCII ①ｶﾅ 0123456789\n");
    QString text;
    for (int i = 0; i < 150000; ++i) text += line;
    bool ok = false;
    const QByteArray bytes = encodeText(text, QStringLiteral("CP932"), &ok);
    ASSERT_TRUE(ok);
    QString expected = text;
    expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(decodeFileTextCrLf(bytes), expected);
    EXPECT_EQ(decodeFileTextCrLf(text.toUtf8()), expected);
    EXPECT_EQ(encodeText(expected, QStringLiteral("CP932")), withCrLf(bytes));
}

TEST(FileLineEnds, CharactersTheCodePageLacksBecomeQuestionMarks) {
    bool ok = true;
    const QByteArray bytes = encodeText(QStringLiteral("a𠮷b"), QStringLiteral("CP932"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bytes, QByteArray("a??b"));  // one mark per UTF-16 unit of the pair
}

TEST(FileLineEnds, OneWayCharactersMakeANewFileUtf8) {
    const struct {
        QString text;
        bool exact;
    } cases[] = {
        {QStringLiteral("漢字とかな①ｶﾅ～―"), true},
        {QStringLiteral("波〜"), false},       // U+301C is written as U+FF5E's bytes
        {QStringLiteral("ダッシュ—"), false},  // U+2014 as U+2015's
        {QString(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemCodePageHoldsExactly(c.text), c.exact) << c.text.toStdString();
        QByteArray bytes;
        ASSERT_TRUE(encodeForFile(c.text, FileEncoding::Neutral, &bytes));
        EXPECT_EQ(decodeFileText(bytes), c.text) << c.text.toStdString();
    }
}

TEST(FileLineEnds, OnlyTheFirstByteOrderMarkIsTheFiles) {
    const QByteArray mark("\xEF\xBB\xBF");
    EXPECT_EQ(decodeFileTextCrLf(mark + mark + "a\n"), QString(QChar(0xFEFF)) + "a\r\n");
}

TEST(FileLineEnds, ANewFileOfCharactersTheCodePageLacksIsUtf8) {
    // Many such characters: the code page is given up at the first of them.
    const QString text = QStringLiteral("😀a").repeated(200000);
    QByteArray bytes;
    ASSERT_TRUE(encodeForFile(text, FileEncoding::Neutral, &bytes));
    EXPECT_EQ(bytes, text.toUtf8());
    EXPECT_FALSE(encodeForFile(text, FileEncoding::CodePage, &bytes));
}
