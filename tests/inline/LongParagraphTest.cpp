// The marking walks the format runs once: a long paragraph costs milliseconds.
#include <gtest/gtest.h>

#include <chrono>

#include "InlineFixtures.h"
#include "convert/Conversion.h"
#include "source/Utf8.h"

namespace tagloom {
namespace {

// 100,000 characters, a format change every few characters, a footnote every 1,000 characters
// and a link every 700.
ParagraphData longParagraph() {
    // Every 50th character takes two bytes and every 7th other character is a blank, so the text
    // is longer than 100,000 bytes.
    constexpr int kLength = 100000;
    ParagraphData p;
    p.style = "P";
    for (int i = 0; i < kLength; ++i) p.text += i % 50 == 0 ? "\xC3\xA9" : i % 7 == 0 ? " " : "x";
    const CharFormat formats[] = {{},
                                  testing::kBold,
                                  testing::kBoldItalic,
                                  testing::kItalic,
                                  testing::kSingle,
                                  testing::kSmallCaps};
    // Runs of 3 to 6 characters cycle through the six formats; the loop test allows start to reach
    // kLength, so the last run may pass the end of the text.
    for (int start = 0, n = 0; start <= kLength; start += 3 + n % 4, ++n)
        p.runs.push_back({start, 3 + n % 4, formats[n % 6]});
    for (int offset = 500; offset < kLength; offset += 1000)
        p.footnotes.push_back({offset, "note", offset / 1000 + 1});
    // Each link is 10 characters long, and the loop stops while a whole link still fits before the
    // end.
    for (int start = 300; start + 10 < kLength; start += 700)
        p.hyperlinks.push_back({start, 10, "page.doc", "link"});
    return p;
}

TEST(LongParagraph, MarksInAFewMilliseconds) {
    MainState state;
    state.document = testing::documentWith({longParagraph()});
    state.ParagraphCount = state.CurrentParagraph = 1;
    state.rules = testing::markingRules();
    const std::string raw = state.document->paragraphText(1);

    // Only the fastest of five rounds counts, which keeps timing noise out of the limit.
    double best = 1e9;
    std::string marked;
    for (int round = 0; round < 5; ++round) {
        const auto started = std::chrono::steady_clock::now();
        marked = MarkInlineFormats(state, raw);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - started;
        best = std::min(best, took.count());
    }
    std::printf("100,000 characters marked in %.2f ms (%zu bytes out)\n", best, marked.size());
    // The footnote marker in the output shows that the marking ran over the notes as well as the
    // formats.
    EXPECT_NE(marked.find(markers::kFootnoteStart), std::string::npos);
    // A few milliseconds when optimised; unoptimised or sanitized builds get room.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(best, 25.0);
#else
    // The wide bound only guards against time growing far beyond one pass over the runs.
    EXPECT_LT(best, 1000.0);
#endif
}

}  // namespace
}  // namespace tagloom
