// A long paragraph with many format runs, footnotes and links: nothing is lost in the marking.
#include <gtest/gtest.h>

#include "base/Utf8.h"
#include "convert/Conversion.h"
#include "support/InlineFixtures.h"

namespace tagloom {
namespace {

// 100,000 characters, a format change every few characters, a footnote every 1,000 characters
// and a link every 700.
ParagraphData longParagraph() {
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
    for (int start = 0, n = 0; start <= kLength; start += 3 + n % 4, ++n)
        p.runs.push_back({start, 3 + n % 4, formats[n % 6]});
    for (int offset = 500; offset < kLength; offset += 1000)
        p.footnotes.push_back({offset, "note", offset / 1000 + 1});
    for (int start = 300; start + 10 < kLength; start += 700)
        p.hyperlinks.push_back({start, 10, "page.doc", "link"});
    return p;
}

// The time it takes is measured by tagloom_bench_marking; here, that nothing is lost.
TEST(LongParagraph, KeepsEveryFootnoteAndLink) {
    ConversionInput input;
    input.document = testing::documentWith({longParagraph()});
    input.paragraphCount = 1;
    input.rules = testing::markingRules();
    const std::string marked = MarkInlineFormats(input, 1, input.document->paragraphText(1));
    const auto count = [&](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = marked.find(what); at != std::string::npos;
             at = marked.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(markers::kFootnoteStart), 100u);
    EXPECT_EQ(count(markers::kLinkStart), longParagraph().hyperlinks.size());
}

}  // namespace
}  // namespace tagloom
