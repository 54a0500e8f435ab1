// Random documents under random rule sets: the run is refused naming a field, or the output is
// well-formed XML and carries the document's text in order (marker-like text, XML specials and
// characters of every class included), its footnotes, links and list items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <random>

#include "base/MessageText.h"
#include "base/Utf8.h"
#include "convert/CharTable.h"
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
    const auto length = static_cast<int>(utf8::Length(p.text));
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
    if (random.percent(40)) p.list = {ListKind::Numbered, 1 + random.below(3)};
    return p;
}

// A tag text of the given name: the name alone, or with attributes in every form a tag allows.
std::string tagText(Random& random, const std::string& name) {
    static const std::vector<std::string> attributes = {
        "", "", " class='x'", " a=\"1\" b='2'", " t='&amp;&#233;&#x1F600;'", "  s = \"q>\" "};
    return name + random.pick(attributes);
}

// A rule set with random options and random tag texts in every option field. Format, footnote,
// link and item tags have names of their own, so that the parsed output tells them apart. Now
// and then a field gets a text that would break the output; broken holds those texts, and the
// run must refuse one of them by name.
RuleSet randomRules(Random& random, std::vector<std::string>& broken) {
    RuleSet rules;
    static const std::vector<std::string> rowTags = {"p",
                                                     "h1",
                                                     "div",
                                                     "x:sec",
                                                     "_e-1",
                                                     "\xC3\xBC"
                                                     "ber"};
    for (int r = 1; r <= 4; ++r) {
        StyleRule& row = rules.row(r);
        row.styleName = "S" + std::to_string(r);
        row.tagText = random.pick(rowTags);
        // Any level, gaps included: the output keeps the document's order whatever they are.
        row.level = std::to_string(1 + random.below(5));
        if (random.percent(20))
            row.childElement = tagText(random, random.percent(50) ? "span" : "em");
        if (random.percent(15)) row.slot(1) = {"title", "", -1};
        if (random.percent(20))
            row.slot(2) = {
                "gr\xC3\xB6\xC3\x9F"
                "e",
                "v'\"&<\t\xC3\xA9", 0};
        if (random.percent(5)) row.ignoreText = 1;
    }
    rules.chkSpecial = random.percent(70);
    rules.chkFussnote = random.percent(70);
    rules.chkHyperlinks = random.percent(70);
    rules.chkLists = random.percent(60);
    rules.chkMergeTags = random.percent(50);
    rules.chkFussnoteNr = random.percent(50);
    const auto maybe = [&random](const std::string& text) {
        return random.percent(30) ? std::string() : text;
    };
    rules.cmbSpecialBold = maybe(tagText(random, "b"));
    rules.cmbSpecialItalics = maybe(tagText(random, "i"));
    rules.cmbSpezialUnderline = maybe(tagText(random, "u"));
    rules.cmbSpecialSmallCaps = maybe(tagText(random, "sc"));
    rules.cmbFussnoteTag = tagText(random, "fnote");
    rules.cmbFussnoteNr = random.pick(std::vector<std::string>{"n", "num", "x:n"});
    rules.cmbHyperlinks = tagText(random, "hlink");
    rules.txtHyperlinkAttribute = random.pick(std::vector<std::string>{"href", "", "data-x"});
    rules.txtHyperlinkReplace = random.pick(std::vector<std::string>{".html", "", "'q\t"});
    rules.txtListTag = tagText(random, random.percent(50) ? "ol" : "ul");
    rules.txtListItem = random.percent(70) ? tagText(random, "item") : "";
    rules.cmbSpezialLineBreak = maybe(tagText(random, "br"));
    rules.mnuWhitespace = random.percent(50) ? -1 : 0;
    rules.mnuIgnoreEmptyP = random.percent(30) ? -1 : 0;
    if (random.percent(30)) {
        rules.chkInsertBefore = 1;
        // Tag A is found as a prefix: of a row's tag, of the root's ("b" of "body"), of any tag.
        rules.txtTagA = random.pick(
            std::vector<std::string>{rules.row(1).tagText, "b", "body", "p class='x'", "fnote"});
        rules.txtTagB = tagText(random, "anchor");
        rules.txtAt1 = random.pick(std::vector<std::string>{"name", "", "id"});
        rules.txtAt2 = random.pick(std::vector<std::string>{"id", "", "data-n"});
        rules.chkAutoIncrement = random.percent(70);
        rules.txtAttValue = randomText(random, 4);
        if (rules.txtAt1 == rules.txtAt2) broken.push_back(rules.txtAt2);
    }
    if (random.percent(20)) {
        // Numeric references read back as the characters they stand for.
        rules.chkUml = 1;
    }

    // Now and then a text that would break the output, in any field.
    if (random.percent(12)) {
        static const std::vector<std::string> notTags = {
            "",        "<u>", "my list",  "b class='x", "1b",         "b a='1' a='2'",
            "b a=&x;", "b/",  "b\tc='1'", "b a='\x01'", "b a='&#0;'", "b a='&nbsp;'"};
        struct Field {
            std::string* text;
            bool* inUse;
        };
        bool always = true;
        bool formats = rules.chkSpecial == 1, notes = rules.chkFussnote == 1,
             links = rules.chkHyperlinks == 1, lists = rules.chkLists == 1,
             insert = rules.chkInsertBefore == 1;
        const Field fields[] = {
            {&rules.cmbSpecialBold, &formats},
            {&rules.cmbSpecialItalics, &formats},
            {&rules.cmbSpezialUnderline, &formats},
            {&rules.cmbSpecialSmallCaps, &formats},
            {&rules.cmbFussnoteTag, &notes},
            {&rules.cmbHyperlinks, &links},
            {&rules.txtListTag, &lists},
            {&rules.txtListItem, &lists},
            {&rules.cmbSpezialLineBreak, &always},
            {&rules.txtTagA, &insert},
            {&rules.txtTagB, &insert},
            {&rules.row(1).childElement, &always},
        };
        const Field& field = fields[random.below(static_cast<int>(std::size(fields)))];
        *field.text = random.pick(notTags);
        // An empty text means "none" where a field may be empty.
        const bool mayBeEmpty = field.text != &rules.cmbFussnoteTag &&
                                field.text != &rules.cmbHyperlinks &&
                                field.text != &rules.txtListTag && field.text != &rules.txtTagA &&
                                field.text != &rules.txtTagB;
        if (*field.inUse && !(field.text->empty() && mayBeEmpty)) broken.push_back(*field.text);
    }
    if (random.percent(8)) {
        // An attribute name that is no name, or one its tag holds already.
        switch (random.below(4)) {
            case 0:
                rules.cmbFussnoteNr = random.pick(std::vector<std::string>{"n r", "1n", "class"});
                rules.cmbFussnoteTag = "fnote class='f'";
                if (rules.chkFussnote == 1 && rules.chkFussnoteNr == 1)
                    broken.push_back(rules.cmbFussnoteNr);
                break;
            case 1:
                rules.txtHyperlinkAttribute = random.pick(std::vector<std::string>{"my href", "a"});
                rules.cmbHyperlinks = "hlink a='1'";
                if (rules.chkHyperlinks == 1) broken.push_back(rules.txtHyperlinkAttribute);
                break;
            default:
                rules.txtAt2 = rules.txtAt1 = random.pick(std::vector<std::string>{"name", "x y"});
                if (rules.chkInsertBefore == 1) broken.push_back(rules.txtAt1);
                break;
        }
    }
    return rules;
}

// The paragraphs as the failure message shows them: text, format runs, notes and links.
std::string describeDocument(const std::vector<ParagraphData>& paragraphs) {
    std::string out;
    for (const ParagraphData& p : paragraphs) {
        out += "\n  " + p.style + " \"" + PrintableText(p.text) + "\" runs";
        for (const FormatRun& run : p.runs) {
            out += " " + std::to_string(run.start) + "+" + std::to_string(run.length) + ":" +
                   (run.format.bold ? "b" : "") + (run.format.italic ? "i" : "") +
                   (run.format.smallCaps ? "s" : "") + std::to_string(run.format.underline);
        }
        for (const FootnoteRef& note : p.footnotes) out += " note@" + std::to_string(note.offset);
        for (const HyperlinkSpan& link : p.hyperlinks)
            out += " link " + std::to_string(link.start) + "+" + std::to_string(link.length);
    }
    return out;
}

// Every ASCII and Latin-1 letter as a numeric reference, which a parser reads back as it was.
const CharTable& numericEntities() {
    static const CharTable table = [] {
        std::string text;
        for (int code = 0xA0; code <= 0xFF; ++code)
            text += "#" + std::to_string(code) + "," + std::to_string(code) + ",\r\n";
        text += "#x1F600,128512,\r\n";
        return ParseCharTable(text);
    }();
    return table;
}

// Runs random documents under random rules; stops after three faults. The count can be raised
// for a longer search with the environment variable TAGLOOM_RANDOM_CASES.
TEST(RandomDocuments, RefusedByNameOrWellFormedWithTheTextInOrder) {
    int cases = 2000;
    if (const char* more = std::getenv("TAGLOOM_RANDOM_CASES")) cases = std::atoi(more);
    Random random(20261213);
    int failures = 0;
    int refused = 0;
    for (int c = 0; c < cases && failures < 3; ++c) {
        std::int64_t noteNumber = 0;
        std::vector<ParagraphData> paragraphs;
        for (int n = random.below(9); n > 0; --n)
            paragraphs.push_back(randomParagraph(random, noteNumber));
        ConversionInput input;
        input.document = testing::DocumentWith(paragraphs);
        input.paragraphCount = input.document->paragraphCount();
        std::vector<std::string> broken;
        input.rules = randomRules(random, broken);
        input.entities.table = numericEntities();

        RecordingReporter reporter;
        std::string output;
        const RunResult result = Convert(input, reporter, output);
        if (result.outcome == RunOutcome::InvalidName) {
            // Refused: only for a text that would break the output, and the message names it.
            ++refused;
            const bool named = std::any_of(broken.begin(), broken.end(), [&](const auto& text) {
                return result.error.find(QuotedText(text)) != std::string::npos;
            });
            if (!named) {
                ++failures;
                ADD_FAILURE() << "case " << c << ": refused: " << result.error;
            }
            continue;
        }
        ASSERT_EQ(result.outcome, RunOutcome::Written) << "case " << c << ": " << result.error;

        pugi::xml_document xml;
        const pugi::xml_parse_result parsed = xml.load_buffer(
            output.data(), output.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        Found found;
        found.addressName = input.rules.txtHyperlinkAttribute;
        found.walk(xml);
        const Expected expected = ExpectedOutput(input);
        // No format element is empty.
        bool emptyFormat = false;
        if (input.rules.chkSpecial == 1) {
            for (const std::string* tag :
                 {&input.rules.cmbSpecialBold, &input.rules.cmbSpecialItalics,
                  &input.rules.cmbSpezialUnderline, &input.rules.cmbSpecialSmallCaps}) {
                emptyFormat = emptyFormat ||
                              (!tag->empty() &&
                               output.find("<" + *tag + "></" + std::string(EndName(*tag)) + ">") !=
                                   std::string::npos);
            }
        }
        // Addresses come out as given (compared where no ".doc" replacement changes them).
        const bool addressesKept = !input.rules.txtHyperlinkReplace.empty() ||
                                   input.rules.txtHyperlinkAttribute.empty() ||
                                   found.addresses == expected.addresses;
        // The broken texts of fields not in use do no harm; any other must have been refused.
        const bool ok = parsed && output.find_first_of("\x0E\x0F") == std::string::npos &&
                        found.text == expected.text && found.titles == expected.titles &&
                        found.footnotes == expected.footnotes && found.links == expected.links &&
                        (input.rules.txtListItem.empty() || found.items == expected.items) &&
                        !emptyFormat && addressesKept;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "case " << c << ": " << parsed.description() << " at " << parsed.offset
                          << "\noutput: " << output << "\ntext:     " << Describe(found.text)
                          << "\nexpected: " << Describe(expected.text) << "\nfootnotes "
                          << found.footnotes << "/" << expected.footnotes << ", links "
                          << found.links << "/" << expected.links << ", items " << found.items
                          << "/" << expected.items << (emptyFormat ? ", an empty format" : "")
                          << (addressesKept ? "" : ", addresses changed")
                          << "\ndocument:" << describeDocument(paragraphs);
        }
    }
    std::printf("%d random documents, %d refused\n", cases, refused);
}

}  // namespace
}  // namespace tagloom
