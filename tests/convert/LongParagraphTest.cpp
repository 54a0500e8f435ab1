// A long paragraph with many format runs, footnotes and links: nothing is lost in the marking.
#include <gtest/gtest.h>

#include "base/Utf8.h"
#include "convert/Conversion.h"
#include "support/InlineFixtures.h"

namespace tagloom {
namespace {

// The time it takes is measured by tagloom_bench_marking; here, that nothing is lost.
TEST(LongParagraph, KeepsEveryFootnoteAndLink) {
    ConversionInput input;
    input.document = testing::DocumentWith({testing::LongParagraph()});
    input.paragraphCount = 1;
    input.rules = testing::MarkingRules();
    const std::string marked = MarkInlineFormats(input, 1, input.document->paragraphText(1));
    const auto count = [&](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = marked.find(what); at != std::string::npos;
             at = marked.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(markers::kFootnoteStart), 100u);
    EXPECT_EQ(count(markers::kLinkStart), testing::LongParagraph().hyperlinks.size());
}

}  // namespace
}  // namespace tagloom
