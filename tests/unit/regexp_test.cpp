// The regular-expression component in the dialect scripts are written in:
// case folding, first match against all matches, the replacement escapes,
// sub-matches, match positions and the error a rejected pattern raises.
#include "core/regexp.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Builds a RegExp from the given pattern and flags. By default it is case sensitive and affects
// only the first match.
RegExp make(const QString& pattern, bool ignoreCase = false, bool global = false) {
    RegExp re;
    re.Pattern = pattern;
    re.IgnoreCase = ignoreCase;
    re.Global = global;
    return re;
}

// A successful Test writes 0 to the error value. Passing the error pointer is optional.
TEST(RegExpTest, TestIgnoresCaseOnlyWhenAsked) {
    int error = -1;
    EXPECT_TRUE(make(QStringLiteral("abc"), true).Test(QStringLiteral("xxABCxx"), &error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(make(QStringLiteral("abc"), false).Test(QStringLiteral("xxABCxx"), &error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(make(QStringLiteral("abc"), false).Test(QStringLiteral("xxabcxx")));
    EXPECT_TRUE(make(QStringLiteral("^[a-c]+$"), true).Test(QStringLiteral("CabBA")));
}

TEST(RegExpTest, TestFindsAMatchAnywhere) {
    EXPECT_TRUE(make(QStringLiteral("\\d+")).Test(QStringLiteral("abc 42 def")));
    EXPECT_FALSE(make(QStringLiteral("\\d+")).Test(QStringLiteral("abc def")));
    EXPECT_TRUE(make(QStringLiteral("東京")).Test(QStringLiteral("ここは東京です")));
}

// $ matches only at the absolute end of the text. It does not match before a final \n or \r\n.
TEST(RegExpTest, DollarMatchesOnlyAtTheVeryEnd) {
    // A trailing line break is not the end of the text.
    EXPECT_FALSE(make(QStringLiteral("c$")).Test(QStringLiteral("abc\n")));
    EXPECT_TRUE(make(QStringLiteral("c$")).Test(QStringLiteral("abc")));
    EXPECT_FALSE(make(QStringLiteral("^abc$")).Test(QStringLiteral("abc\r\n")));
    // Escaped or inside a class it is an ordinary character.
    EXPECT_TRUE(make(QStringLiteral("\\$5")).Test(QStringLiteral("costs $5 now")));
    EXPECT_TRUE(make(QStringLiteral("[$]x")).Test(QStringLiteral("a$x")));
    // Even with Global set, o$ matches only the last o of foo.
    EXPECT_EQ(
        make(QStringLiteral("o$"), false, true).Replace(QStringLiteral("foo"), QStringLiteral("0")),
        QStringLiteral("fo0"));
}

// Without Global only the first match is replaced. If nothing matches, the text comes back
// unchanged.
TEST(RegExpTest, ReplaceChangesTheFirstMatchUnlessGlobal) {
    const QString text = QStringLiteral("a1b2c3");
    EXPECT_EQ(make(QStringLiteral("\\d")).Replace(text, QStringLiteral("#")),
              QStringLiteral("a#b2c3"));
    EXPECT_EQ(make(QStringLiteral("\\d"), false, true).Replace(text, QStringLiteral("#")),
              QStringLiteral("a#b#c#"));
    EXPECT_EQ(
        make(QStringLiteral("B"), true, true).Replace(QStringLiteral("abAB"), QStringLiteral("-")),
        QStringLiteral("a-A-"));
    EXPECT_EQ(make(QStringLiteral("z")).Replace(text, QStringLiteral("#")), text);
}

// x* matches the empty string before each character and at the end, so "abc" gets four
// replacements.
TEST(RegExpTest, EmptyMatchesAreReplacedBetweenCharacters) {
    EXPECT_EQ(
        make(QStringLiteral("x*"), false, true).Replace(QStringLiteral("abc"), QStringLiteral("-")),
        QStringLiteral("-a-b-c-"));
}

// In the replacement, $n is a group, $& the whole match, $` the text before the match, $' the text
// after it, and $$ a literal $.
TEST(RegExpTest, ReplacementGroupReferences) {
    const RegExp re = make(QStringLiteral("(\\w+)@(\\w+)"));
    const QString text = QStringLiteral("mail: alice@example now");
    EXPECT_EQ(re.Replace(text, QStringLiteral("$2 at $1")),
              QStringLiteral("mail: example at alice now"));
    EXPECT_EQ(re.Replace(text, QStringLiteral("[$&]")),
              QStringLiteral("mail: [alice@example] now"));
    EXPECT_EQ(re.Replace(text, QStringLiteral("<$`>")), QStringLiteral("mail: <mail: > now"));
    EXPECT_EQ(re.Replace(text, QStringLiteral("<$'>")), QStringLiteral("mail: < now> now"));
    EXPECT_EQ(re.Replace(text, QStringLiteral("$$1")), QStringLiteral("mail: $1 now"));
}

TEST(RegExpTest, ReplacementReferencesToMissingGroupsStayAsWritten) {
    const RegExp re = make(QStringLiteral("(b)"));
    // No group 2, no group 0: the text is kept.
    EXPECT_EQ(re.Replace(QStringLiteral("abc"), QStringLiteral("$2")), QStringLiteral("a$2c"));
    EXPECT_EQ(re.Replace(QStringLiteral("abc"), QStringLiteral("$0")), QStringLiteral("a$0c"));
    // "$10" with one group is group 1 followed by "0".
    EXPECT_EQ(re.Replace(QStringLiteral("abc"), QStringLiteral("$10")), QStringLiteral("ab0c"));
    // A lone "$" at the end and an unknown escape are literal.
    EXPECT_EQ(re.Replace(QStringLiteral("abc"), QStringLiteral("$")), QStringLiteral("a$c"));
    EXPECT_EQ(re.Replace(QStringLiteral("abc"), QStringLiteral("$x")), QStringLiteral("a$xc"));
}

// With eleven groups, $11 and $10 take two digits, giving k and j, while $1 gives a.
TEST(RegExpTest, TwoDigitGroupReferences) {
    const RegExp re = make(QStringLiteral("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)"));
    EXPECT_EQ(re.Replace(QStringLiteral("abcdefghijk"), QStringLiteral("$11$10$1")),
              QStringLiteral("kja"));
}

// Each global match fills $1 and $2 from its own groups, so every pair is swapped.
TEST(RegExpTest, GlobalReplacementUsesEachMatchsOwnGroups) {
    const RegExp re = make(QStringLiteral("(\\d)(\\d)"), false, true);
    EXPECT_EQ(re.Replace(QStringLiteral("12 34 56"), QStringLiteral("$2$1")),
              QStringLiteral("21 43 65"));
}

// FirstIndex is zero-based. In "foo boooo xo" the runs of o start at 1, 5 and 11.
TEST(RegExpTest, ExecuteGivesPositionsLengthsAndValues) {
    const RegExp all = make(QStringLiteral("o+"), false, true);
    const auto matches = all.Execute(QStringLiteral("foo boooo xo"));
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].FirstIndex, 1);
    EXPECT_EQ(matches[0].Length, 2);
    EXPECT_EQ(matches[0].Value, QStringLiteral("oo"));
    EXPECT_EQ(matches[1].FirstIndex, 5);
    EXPECT_EQ(matches[1].Length, 4);
    EXPECT_EQ(matches[2].FirstIndex, 11);
    EXPECT_EQ(matches[2].Value, QStringLiteral("o"));

    // Without Global, Execute returns only the first match.
    const RegExp first = make(QStringLiteral("o+"));
    const auto one = first.Execute(QStringLiteral("foo boooo xo"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].FirstIndex, 1);

    EXPECT_TRUE(make(QStringLiteral("z")).Execute(QStringLiteral("abc")).empty());
}

// 東 and 京 are one UTF-16 unit each, so です starts at 2 and has length 2.
TEST(RegExpTest, PositionsCountUtf16CodeUnits) {
    const auto m = make(QStringLiteral("です")).Execute(QStringLiteral("東京です"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].FirstIndex, 2);
    EXPECT_EQ(m[0].Length, 2);
}

TEST(RegExpTest, SubMatchesOfTheFirstMatch) {
    // SubMatches has one entry per group in the pattern, here three. A pattern with no groups
    // gives an empty list.
    const RegExp re = make(QStringLiteral("(\\d+)-(\\d+)(x)?"));
    const auto m = re.Execute(QStringLiteral("tel 03-1234 and 06-9876"));
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].SubMatches.size(), 3);
    EXPECT_EQ(m[0].SubMatches[0], QStringLiteral("03"));
    EXPECT_EQ(m[0].SubMatches[1], QStringLiteral("1234"));
    // A group that took no part in the match is empty.
    EXPECT_TRUE(m[0].SubMatches[2].isEmpty());
    EXPECT_TRUE(make(QStringLiteral("\\d+")).Execute(QStringLiteral("7"))[0].SubMatches.isEmpty());
}

TEST(RegExpTest, RejectedPatternsRaise5017) {
    // Unbalanced brackets, a quantifier with nothing before it and a reversed count range are each
    // rejected.
    for (const QString& pattern : {QStringLiteral("("), QStringLiteral("a)"), QStringLiteral("[a"),
                                   QStringLiteral("*a"), QStringLiteral("a{2,1}")}) {
        // Each rejected pattern fails in Test, Execute and Replace alike, and each sets error
        // 5017. Replace returns its input unchanged, and errorDescription is not empty.
        SCOPED_TRACE(pattern.toStdString());
        const RegExp re = make(pattern, true, true);
        int error = 0;
        EXPECT_FALSE(re.Test(QStringLiteral("a"), &error));
        EXPECT_EQ(error, kRegExpSyntaxError);
        error = 0;
        EXPECT_TRUE(re.Execute(QStringLiteral("a"), &error).empty());
        EXPECT_EQ(error, kRegExpSyntaxError);
        error = 0;
        EXPECT_EQ(re.Replace(QStringLiteral("abc"), QStringLiteral("x"), &error),
                  QStringLiteral("abc"));
        EXPECT_EQ(error, kRegExpSyntaxError);
        EXPECT_FALSE(re.errorDescription().isEmpty());
    }
    EXPECT_EQ(kRegExpSyntaxError, 5017);
    // A valid pattern leaves errorDescription empty.
    EXPECT_TRUE(make(QStringLiteral("a")).errorDescription().isEmpty());
}

TEST(RegExpTest, ErrorIsClearedByAValidPattern) {
    // Starts at the syntax error code to show that a successful call resets the error value to 0.
    int error = kRegExpSyntaxError;
    EXPECT_TRUE(make(QStringLiteral("a")).Test(QStringLiteral("a"), &error));
    EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace vel
