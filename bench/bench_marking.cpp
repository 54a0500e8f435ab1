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
    ConversionInput input;
    input.document = testing::DocumentWith({testing::LongParagraph()});
    input.paragraphCount = 1;
    input.rules = testing::MarkingRules();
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
