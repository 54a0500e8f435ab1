// Converts an in-memory document of N paragraphs with every rule feature on and reports
// the time and the peak memory.  Usage: tagloom_bench_convert PARAGRAPHS [TARGET]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "convert/Conversion.h"
#include "source/StoredDocument.h"

using namespace tagloom;

namespace {

// The peak resident set size of this process so far, as getrusage reports it (kilobytes on Linux).
// The peak never falls, so a reading taken after the conversion includes the document.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::shared_ptr<StoredDocument> makeDocument(std::int64_t paragraphs) {
    // Levels rise and fall: 1 2 3 2 3 4 5 3 2 ... so that every branch of the level table runs.
    static const int kLevelPattern[] = {1, 2, 3, 2, 3, 4, 5, 3, 2, 3, 4, 2};
    auto document = std::make_shared<StoredDocument>();
    // Reserves the paragraph list and about 64 text bytes per paragraph up front, so that building
    // the document reallocates little.
    document->reserve(static_cast<std::size_t>(paragraphs),
                      static_cast<std::size_t>(paragraphs) * 64);
    for (std::int64_t i = 0; i < paragraphs; ++i) {
        const int level = kLevelPattern[i % std::size(kLevelPattern)];
        // Each text carries a three-byte dash that the clean-up turns into '-', the characters &
        // and < that must be escaped, and a 0x0B byte that the clean-up treats as a line break.
        document->appendParagraph({.text = "Paragraph " + std::to_string(i) +
                                           " holds some text \xE2\x80\x93 & <markup> \x0B here",
                                   .style = "Level " + std::to_string(level)});
    }
    return document;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PARAGRAPHS [TARGET]\n", argv[0]);
        return 2;
    }
    // atoll gives 0 for a non-number, which converts an empty document; the per-paragraph figure
    // then divides by 1 instead of 0.
    const std::int64_t count = std::atoll(argv[1]);
    const std::string target =
        argc > 2 ? argv[2]
                 : (std::filesystem::temp_directory_path() / "tagloom-bench.xml").string();

    ConversionInput input;
    input.document = makeDocument(count);
    // Read before the conversion starts, this is the peak reached by building the document alone.
    const long documentKb = peakKilobytes();
    input.paragraphCount = count;
    RuleSet& rules = input.rules;
    // Each of the five levels gets a row whose style name is the one makeDocument gives paragraphs
    // of that level. Level 1 is tagged h1, and the others div2 to div5.
    for (int level = 1; level <= 5; ++level) {
        StyleRule& row = rules.row(level);
        row.styleName = "Level " + std::to_string(level);
        row.tagText = level == 1 ? "h1" : "div" + std::to_string(level);
        row.level = std::to_string(level);
        row.slot(1) = {"class", "level" + std::to_string(level), 0};
    }
    rules.row(3).slot(2) = {"title", "", -1};
    rules.row(4).childElement = "span class=\"c\"";
    rules.row(5).childElement = "em";
    rules.chkInsertBefore = 1;
    // Any non-zero value makes Run::build lay the output out through LayoutWriter instead of
    // copying it as it is.
    rules.mnuWhitespace = -1;

    SilentReporter reporter;
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = ConvertToFile(input, target, reporter);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (result.outcome != RunOutcome::Written) {
        std::fprintf(stderr, "conversion failed: %s\n", result.error.c_str());
        return 1;
    }
    std::printf(
        "paragraphs %lld  seconds %.3f  us/paragraph %.3f  peak MB %.1f (document alone %.1f)  "
        "output MB %.1f\n",
        static_cast<long long>(count), seconds,
        seconds * 1e6 / static_cast<double>(count ? count : 1), peakKilobytes() / 1024.0,
        documentKb / 1024.0, static_cast<double>(std::filesystem::file_size(target)) / 1e6);
    std::filesystem::remove(target);
    return 0;
}
