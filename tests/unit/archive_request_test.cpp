// The archive statements' operands as the archiver layer receives them:
// formats by extension, option switches, sources with their base folders;
// and the Huffman code lengths the LZH writer relies on.
#include "platform/archive_request.h"

#include <gtest/gtest.h>

#include "platform/lzh_encoder.h"

namespace vel {
namespace {

// Only the last path component decides the format. "dir.zip/archive" has no extension of its own
// and is Unknown, the dot in "dir.v1" is ignored, and an upper-case extension matches as well.
TEST(ArchiveRequestTest, FormatsByExtension) {
    const struct {
        const char* name;
        ArchiveFormat format;
    } cases[] = {
        {"a.zip", ArchiveFormat::Zip},
        {"C:\\x\\A.ZIP", ArchiveFormat::Zip},
        {"a.cab", ArchiveFormat::Cab},
        {"dir.v1/a.Lzh", ArchiveFormat::Lzh},
        {"a.rar", ArchiveFormat::Rar},
        {"a.gca", ArchiveFormat::Gca},
        {"a.tar", ArchiveFormat::Unknown},
        {"archive", ArchiveFormat::Unknown},
        {"dir.zip/archive", ArchiveFormat::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archiveFormatOf(QString::fromUtf8(c.name)), c.format) << c.name;
}

// A switch counts only as a whole token: "-n10" and a bare "-a" set nothing, and "-d1" sets none
// of these three flags. The last case shows that upper-case letters and a full-width space as
// separator are accepted, and that "-a1" alone sets keepPermissions.
TEST(ArchiveRequestTest, OptionSwitches) {
    const struct {
        const char* options;
        bool hide, atOnce, keep;
    } cases[] = {
        {"", false, false, false},           {"-n1 ", true, false, false},
        {"-jp1 ", false, true, false},       {"-a1 -x1 ", false, false, true},
        {"-n1 -a1 -jp1 ", true, true, true}, {"-d1", false, false, false},
        {"-n10 -a", false, false, false},  // near misses are other switches
        {"-N1　-A1", true, false, true},
    };
    for (const auto& c : cases) {
        ArchiveRequest r;
        applyArchiveOptions(QString::fromUtf8(c.options), &r);
        EXPECT_EQ(r.hideProgress, c.hide) << c.options;
        EXPECT_EQ(r.progressAtOnce, c.atOnce) << c.options;
        EXPECT_EQ(r.keepPermissions, c.keep) << c.options;
    }
}

// The second argument lists the separator characters. Text inside 「」 or （） stays whole even when
// it holds a separator. An empty input gives one empty element, not an empty list.
TEST(ArchiveRequestTest, SplittingKeepsBracketsWhole) {
    EXPECT_EQ(
        splitOutsideBrackets(QStringLiteral("LHA非表示＆LHA属性維持"), QStringLiteral("＆＋")),
        QStringList({QStringLiteral("LHA非表示"), QStringLiteral("LHA属性維持")}));
    EXPECT_EQ(splitOutsideBrackets(QStringLiteral("「a＆b」＋X"), QStringLiteral("＆＋")),
              QStringList({QStringLiteral("「a＆b」"), QStringLiteral("X")}));
    EXPECT_EQ(splitOutsideBrackets(QStringLiteral("a,b（c,d）、e，f"), QStringLiteral(",、，")),
              QStringList({QStringLiteral("a"), QStringLiteral("b（c,d）"), QStringLiteral("e"),
                           QStringLiteral("f")}));
    EXPECT_EQ(splitOutsideBrackets(QString(), QStringLiteral(",")), QStringList({QString()}));
}

// A relative source takes the `from` folder as its base, while an absolute one brings its own
// folder and ignores `from`. Backslashes become slashes, and a source ending in a folder gets the
// pattern "*.*". A relative subfolder stays on the pattern side, items are trimmed, and empty
// items are dropped.
TEST(ArchiveRequestTest, SourcesAndBaseFolders) {
    const struct {
        const char* sources;
        const char* from;
        QList<ArchivePart> parts;
    } cases[] = {
        {"*.txt", "data", {{"data", "*.txt"}}},
        {"*.txt", "", {{"", "*.txt"}}},
        {"/home/u/docs/*.txt", "ignored", {{"/home/u/docs/", "*.txt"}}},
        {"\\home\\u\\docs\\", "", {{"/home/u/docs/", "*.*"}}},
        {"a.txt、sub\\b.txt", "base\\", {{"base/", "a.txt"}, {"base/", "sub/b.txt"}}},
        {"a.txt, /abs/b.txt ，c", "f", {{"f", "a.txt"}, {"/abs/", "b.txt"}, {"f", "c"}}},
        {"a.txt,,", "", {{"", "a.txt"}}},
    };
    for (const auto& c : cases) {
        const ArchiveRequest r =
            compressRequest(QString::fromUtf8(c.sources), QString::fromUtf8(c.from),
                            QStringLiteral("out\\a.zip"), QString());
        EXPECT_EQ(r.parts, c.parts) << c.sources;
        EXPECT_EQ(r.archive, QStringLiteral("out/a.zip"));
    }
}

// Kraft's sum of a complete prefix code is exactly 1.
double kraftSum(const std::vector<uint8_t>& lengths) {
    double sum = 0;
    // Each used symbol of length l adds 2^-l; a zero length marks an unused symbol and adds
    // nothing.
    for (uint8_t l : lengths)
        if (l) sum += 1.0 / static_cast<double>(1u << l);
    return sum;
}

TEST(LzhCodeTest, LengthsAreCompleteAndLimited) {
    // With unlimited depth, 40 Fibonacci weights build a chain 39 levels deep, so the limit of 16
    // is really exercised.
    std::vector<unsigned> fib(40, 0);  // Fibonacci weights make the deepest trees
    fib[0] = fib[1] = 1;
    for (size_t i = 2; i < fib.size(); ++i) fib[i] = fib[i - 1] + fib[i - 2];
    const std::vector<uint8_t> limited = huffmanLengths(fib, 16);
    EXPECT_LE(*std::max_element(limited.begin(), limited.end()), 16);
    EXPECT_DOUBLE_EQ(kraftSum(limited), 1.0);

    // Two used symbols take one bit each, and the zero-weight symbols get length 0.
    const std::vector<uint8_t> two = huffmanLengths({0, 5, 0, 9}, 16);
    EXPECT_EQ(two, std::vector<uint8_t>({0, 1, 0, 1}));
    // A single used symbol needs no bits: the writer says it as the only symbol.
    EXPECT_EQ(huffmanLengths({0, 7, 0}, 16), std::vector<uint8_t>({0, 0, 0}));
}

TEST(LzhCodeTest, CanonicalCodesOrderByLengthThenSymbol) {
    // Lengths 2,1,3,3 give codes 10, 0, 110, 111.
    EXPECT_EQ(canonicalCodes({2, 1, 3, 3}), std::vector<uint16_t>({2, 0, 6, 7}));
    // Unused symbols get code 0; of the two one-bit symbols, the lower index takes 0 and the
    // higher takes 1.
    EXPECT_EQ(canonicalCodes({0, 1, 0, 1}), std::vector<uint16_t>({0, 0, 0, 1}));
}

}  // namespace
}  // namespace vel
