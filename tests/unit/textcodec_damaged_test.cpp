// Reading script bytes: UTF-8 with a few damaged bytes stays UTF-8 (and names
// its first damaged line), while Shift_JIS text stays Shift_JIS even where some
// of its byte pairs happen to form valid UTF-8.
#include <gtest/gtest.h>

#include "platform/textcodec.h"

using namespace vel;

TEST(DamagedUtf8, AFewBadBytesInUtf8GiveReplacementCharactersAndTheFirstBadLine) {
    const QByteArray bytes = QStringLiteral("一行目です\n二行目").toUtf8() + "\xFF" +
                             QStringLiteral("です\n三行目").toUtf8() + "\xC0\xAF" +
                             QStringLiteral("も\n").toUtf8();
    int badLine = -1;
    const QString text = decodeFileText(bytes, &badLine);
    EXPECT_EQ(badLine, 2);
    EXPECT_EQ(text.count(QChar(0xFFFD)), 3);
    EXPECT_TRUE(text.startsWith(QStringLiteral("一行目です\n二行目")));
}

TEST(DamagedUtf8, ShiftJisWithHalfWidthKanaIsStillShiftJis) {
    // "ﾃｽﾄ" is C3 BD C4 in Shift_JIS: its first pair is also a UTF-8 character.
    const QString original = QStringLiteral("ﾃｽﾄの文字列です。日本語の行が続きます。\nﾃｽﾄ");
    const QByteArray sjis = encodeText(original, QStringLiteral("CP932"));
    ASSERT_FALSE(isValidUtf8(sjis));
    int badLine = -1;
    EXPECT_EQ(decodeFileText(sjis, &badLine), original);
    EXPECT_EQ(badLine, 0);
}

TEST(DamagedUtf8, WellFormedUtf8RejectsOverlongFormsAndSurrogates) {
    EXPECT_TRUE(isValidUtf8(QStringLiteral("かな€𝄞").toUtf8()));
    EXPECT_FALSE(isValidUtf8(QByteArray("\xC0\xAF")));          // overlong "/"
    EXPECT_FALSE(isValidUtf8(QByteArray("\xED\xA0\x80")));      // a surrogate
    EXPECT_FALSE(isValidUtf8(QByteArray("\xF4\x90\x80\x80")));  // past U+10FFFF
    EXPECT_FALSE(isValidUtf8(QByteArray("\xE3\x81")));          // cut short
}
