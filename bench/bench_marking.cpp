// The inline marking of one long paragraph: 100,000 characters, a format change every few
// characters, a footnote every 1,000 characters and a link every 700. Reports the best of five.
// Usage: tagloom_bench_marking
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "convert/Conversion.h"
#include "support/InlineFixtures.h"

using namespace tagloom;

int main() {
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

    ConversionInput input;
    input.document = testing::documentWith({p});
    input.paragraphCount = 1;
    input.rules = testing::markingRules();
    const std::string raw = input.document->paragraphText(1);

    double best = 1e9;
    std::size_t bytes = 0;
    for (int round = 0; round < 5; ++round) {
        const auto started = std::chrono::steady_clock::now();
        bytes = MarkInlineFormats(input, 1, raw).size();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - started;
        best = std::min(best, took.count());
    }
    std::printf("100,000 characters marked in %.2f ms (%zu bytes out)\n", best, bytes);
    return 0;
}
