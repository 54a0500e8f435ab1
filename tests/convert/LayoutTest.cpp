#include <gtest/gtest.h>

#include <random>

#include "convert/Layout.h"

namespace tagloom {
namespace {

std::string laidOutWhole(std::string text) {
    std::string scratch;
    LayOut(text, scratch);
    return text;
}

// At the text's edges (more cases beside the post-processing's).
TEST(Layout, TextEdges) {
    struct Case {
        std::string text, expected;
    };
    for (const Case& c : std::vector<Case>{{"</p>", "\r\n</p>\r\n"},
                                           {"a>", "a>\r\n"},
                                           {"<", "\r\n\r\n<"},
                                           {"<!--c-->x", "\r\n\r\n<!--c-->\r\nx"},
                                           {"", ""}}) {
        EXPECT_EQ(laidOutWhole(c.text), c.expected) << c.text;
    }
}

// Text laid out as it arrives in pieces, copies among them, gives what the whole text laid out
// at once gives, wherever the pieces are cut: across "></" and "<//", between "<" and "/".
TEST(Layout, PiecesAndCopiesGiveWhatTheWholeGives) {
    std::mt19937 random(12345);
    const std::string alphabet = "<>/a\r\n";
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        std::string out;
        std::string whole;
        LayoutWriter writer(out);
        const std::size_t pieces = pick(6);
        for (std::size_t k = 0; k < pieces; ++k) {
            std::string piece;
            for (std::size_t n = pick(7); n > 0; --n) piece += alphabet[pick(alphabet.size())];
            const std::uint64_t copies = pick(3) == 0 ? pick(40) : 1;
            writer.appendCopies(piece, copies);
            for (std::uint64_t c = 0; c < copies; ++c) whole += piece;
        }
        writer.finish();
        ASSERT_EQ(out, laidOutWhole(whole)) << whole;
    }
}

TEST(Layout, StringSinkCopies) {
    std::string out = "x";
    StringSink sink(out);
    sink.appendCopies("ab", 5);
    sink.appendCopies("c", 0);
    sink.append("d");
    EXPECT_EQ(out,
              "xababababab"
              "d");
}

}  // namespace
}  // namespace tagloom
