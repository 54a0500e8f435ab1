// Random documents under random rule sets: the run is refused naming a field, or the output is
// well-formed XML and carries the document's text in order (marker-like text, XML specials and
// characters of every class included), its footnotes, links and list items.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <pugixml.hpp>
#include <random>

#include "base/Utf8.h"
#include "support/InlineFixtures.h"
#include "support/OutputModel.h"
#include "support/Recording.h"

namespace tagloom {
namespace {

using testing::RecordingReporter;
using namespace testing::model;

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }
    bool percent(int p) { return below(100) < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

private:
    std::mt19937_64 engine_;
};

// Characters that test the escaping, the clean-up and the code point offsets.
const std::vector<std::string> kRareCharacters = {"&",
                                                  "<",
                                                  ">",
                                                  "\"",
                                                  "'",
                                                  "~",
                                                  "\xC3\xA9",
                                                  "\xE4\xB8\xAD",
                                                  "\xF0\x9F\x98\x80",
                                                  "\xE2\x80\x93",
                                                  "\xE2\x80\x94",
                                                  "\x1F",
                                                  "\x0B",
                                                  "\x01",
                                                  "\x02",
                                                  "\x07",
                                                  "\x0C",
                                                  "\t",
                                                  "\x0E",
                                                  "\x0F",
                                                  "~63254627-b-start~",
                                                  "~63254627-i-end~",
                                                  "~63254627-br~",
                                                  "~63254627-tagchild- 1-start~",
                                                  "<!--LIST-65454-start-->",
                                                  "\xEF\xBF\xBF",
                                                  "\xE2\x80\xA8",
                                                  "\xCC\x81",
                                                  "\xEE\x80\x80"};

std::string randomText(Random& random, int maxLength) {
    std::string text;
    const int length = random.below(maxLength + 1);
    for (int i = 0; i < length; ++i) {
        if (random.percent(25)) {
            text += random.pick(kRareCharacters);
        } else {
            text.push_back(random.percent(15) ? ' ' : static_cast<char>('a' + random.below(26)));
        }
    }
    return text;
}

CharFormat randomFormat(Random& random) {
    static const std::vector<std::uint8_t> underlines = {
        UnderlineNone, UnderlineNone, UnderlineSingle, UnderlineSingle, UnderlineDouble};
    return {.bold = random.percent(40),
            .italic = random.percent(40),
            .smallCaps = random.percent(20),
            .underline = random.pick(underlines)};
}

ParagraphData randomParagraph(Random& random, std::int64_t& noteNumber) {
    ParagraphData p;
    p.style = "S" + std::to_string(1 + random.below(4));
    p.text = randomText(random, 24);
    const auto length = static_cast<int>(utf8::length(p.text));
    for (int start = 0; start <= length;) {
        const int piece = 1 + random.below(std::max(1, length / 2 + 1));
        p.runs.push_back({start, piece, randomFormat(random)});
        start += piece;
    }
    if (length > 0) {
        for (int n = random.below(3); n > 0; --n) {
            std::string text = randomText(random, 8);
            if (random.percent(30)) text += "\r" + randomText(random, 5);
            p.footnotes.push_back({random.below(length), text, ++noteNumber});
        }
        for (int n = random.below(3); n > 0; --n) {
            const int start = random.below(length);
            std::string address = randomText(random, 6) + (random.percent(50) ? ".doc" : "");
            p.hyperlinks.push_back(
                {start, 1 + random.below(length - start), address, randomText(random, 6)});
        }
    }
    if (random.percent(40)) p.list = {1, 1 + random.below(3)};
    return p;
}

// Format, footnote, link and item tags have names of their own, so that the parsed output
// tells them apart.
RuleSet randomRules(Random& random) {
    RuleSet rules;
    static const std::vector<std::string> rowTags = {"p", "h1", "div", "x:sec", "_e-1"};
    static const std::vector<std::string> formatTags = {"",      "b", "i", "u", "span class='s'",
                                                        "strong"};
    for (int r = 1; r <= 4; ++r) {
        StyleRule& row = rules.row(r);
        row.styleName = "S" + std::to_string(r);
        row.tagText = random.pick(rowTags);
        // Any level, gaps included: the output keeps the document's order whatever they are.
        row.level = std::to_string(1 + random.below(5));
        if (random.percent(20)) row.childElement = random.percent(50) ? "span" : "em class='c'";
        if (random.percent(15)) row.slot(1) = {"title", "", -1};
        if (random.percent(20)) row.slot(2) = {"class", "v'\"&<", 0};
        if (random.percent(5)) row.ignoreText = 1;
    }
    rules.chkSpecial = random.percent(70);
    rules.chkFussnote = random.percent(70);
    rules.chkHyperlinks = random.percent(70);
    rules.chkLists = random.percent(60);
    rules.chkMergeTags = random.percent(50);
    rules.chkFussnoteNr = random.percent(50);
    rules.cmbSpecialBold = random.pick(std::vector<std::string>{"", "b", "b class='x'"});
    rules.cmbSpecialItalics = random.pick(std::vector<std::string>{"", "i", "i style='y'"});
    rules.cmbSpezialUnderline = random.pick(std::vector<std::string>{"", "u"});
    rules.cmbSpecialSmallCaps = random.pick(std::vector<std::string>{"", "sc", "sc a=\"1\""});
    rules.cmbFussnoteTag = random.percent(50) ? "fnote" : "fnote class='f'";
    rules.cmbFussnoteNr = random.percent(50) ? "n" : "num";
    rules.cmbHyperlinks = random.percent(50) ? "hlink" : "hlink target='_blank'";
    rules.txtHyperlinkAttribute = random.pick(std::vector<std::string>{"href", "", "data-x"});
    rules.txtHyperlinkReplace = random.pick(std::vector<std::string>{".html", "", "'q"});
    rules.txtListTag = random.pick(std::vector<std::string>{"ol", "ul type=\"A\"", "ol type='1'"});
    rules.txtListItem = random.percent(70) ? "item" : "";
    rules.cmbSpezialLineBreak = random.pick(std::vector<std::string>{"br", "", "br class='x'"});
    rules.mnuWhitespace = random.percent(50) ? -1 : 0;
    rules.mnuIgnoreEmptyP = random.percent(30) ? -1 : 0;
    if (random.percent(20)) {
        rules.chkInsertBefore = 1;
        rules.txtTagA = rules.row(1).tagText;
        rules.txtTagB = "anchor";
    }
    // Now and then a tag text that is no tag, in any field: the run must refuse it by name.
    if (random.percent(10)) {
        static const std::vector<std::string> broken = {
            "", "<u>", "my list", "b class='x", "1b", "b a='1' a='2'", "b a=&x;"};
        std::string* fields[] = {&rules.cmbSpecialBold,      &rules.cmbSpecialItalics,
                                 &rules.cmbFussnoteTag,      &rules.cmbHyperlinks,
                                 &rules.txtListTag,          &rules.txtListItem,
                                 &rules.cmbSpezialLineBreak, &rules.row(1).childElement};
        *fields[random.below(8)] = random.pick(broken);
    }
    return rules;
}

TEST(RandomDocuments, OutputIsWellFormedAndKeepsTheText) {
    constexpr int kCases = 4000;
    Random random(20261213);
    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    for (int c = 0; c < kCases && failures < 3; ++c) {
        std::int64_t noteNumber = 0;
        std::vector<ParagraphData> paragraphs;
        for (int n = random.below(9); n > 0; --n)
            paragraphs.push_back(randomParagraph(random, noteNumber));
        ConversionInput input;
        input.document = testing::documentWith(paragraphs);
        input.paragraphCount = input.document->paragraphCount();
        input.rules = randomRules(random);

        RecordingReporter reporter;
        std::string output;
        const RunResult result = Convert(input, reporter, output);
        if (result.outcome == RunOutcome::InvalidName) {
            // Refused: the message names a field and its text.
            EXPECT_NE(result.error.find(" is not a valid "), std::string::npos) << result.error;
            continue;
        }
        ASSERT_EQ(result.outcome, RunOutcome::Written) << "case " << c << ": " << result.error;

        pugi::xml_document xml;
        const pugi::xml_parse_result parsed = xml.load_buffer(
            output.data(), output.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        Found found;
        found.walk(xml);
        const Expected expected = expectedOutput(input);
        const bool ok = parsed && output.find_first_of("\x0E\x0F") == std::string::npos &&
                        found.text == expected.text && found.titles == expected.titles &&
                        found.footnotes == expected.footnotes && found.links == expected.links &&
                        (input.rules.txtListItem.empty() || found.items == expected.items);
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "case " << c << ": " << parsed.description() << " at " << parsed.offset
                          << "\noutput: " << output << "\ntext:     " << describe(found.text)
                          << "\nexpected: " << describe(expected.text) << "\nfootnotes "
                          << found.footnotes << "/" << expected.footnotes << ", links "
                          << found.links << "/" << expected.links << ", items " << found.items
                          << "/" << expected.items;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d random documents in %.2f s\n", kCases, seconds);
}

}  // namespace
}  // namespace tagloom
