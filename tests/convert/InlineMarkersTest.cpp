#include <gtest/gtest.h>

#include <functional>

#include "convert/Conversion.h"
#include "support/InlineFixtures.h"

namespace tagloom {
namespace {

using testing::expandMarkers;
using testing::kBold;
using testing::kBoldItalic;
using testing::kDouble;
using testing::kItalic;
using testing::kSingle;
using testing::kSmallCaps;
using testing::markingRules;

struct Case {
    const char* name;
    ParagraphData paragraph;
    std::string expected;  // brief marker names, see expandMarkers
    std::function<void(RuleSet&)> adjust = {};
};

void check(const std::vector<Case>& cases, InlineOutput output = InlineOutput::Markers) {
    for (const Case& c : cases) {
        StoredDocument document;
        document.appendParagraph(c.paragraph);
        RuleSet rules = markingRules();
        if (c.adjust) c.adjust(rules);
        EXPECT_EQ(MarkInlineMarkup(document, 1, rules, c.paragraph.text, output),
                  expandMarkers(c.expected))
            << c.name;
    }
}

FootnoteRef note(std::int64_t offset, std::string text, std::int64_t number = 1) {
    return {offset, std::move(text), number};
}

HyperlinkSpan link(std::int64_t start, std::int64_t length, std::string address,
                   std::string display) {
    return {start, length, std::move(address), std::move(display)};
}

TEST(InlineMarkers, FormatRuns) {
    check({
        {"whole paragraph", {.text = "abc", .runs = {{0, 4, kBold}}}, "[b]abc[/b]"},
        {"empty paragraph with a bold mark", {.text = "", .runs = {{0, 1, kBold}}}, "[b][/b]"},
        {"only the mark bold: an empty element behind the text",
         {.text = "abc", .runs = {{3, 1, kBold}}},
         "abc[b][/b]"},
        {"from the third character, mark plain",
         {.text = "abcdef", .runs = {{2, 4, kBold}}},
         "ab[b]cdef[/b]"},
        {"from the third character through the mark",
         {.text = "abcdef", .runs = {{2, 5, kBold}}},
         "ab[b]cdef[/b]"},
        {"two words, plain blank between",
         {.text = "one two", .runs = {{0, 3, kBold}, {4, 3, kBold}}},
         "[b]one[/b] [b]two[/b]"},
        {"non-ASCII characters count as one",
         {.text = "\xC3\xA9t\xE4\xB8\xAD\xF0\x9F\x98\x80x", .runs = {{1, 3, kItalic}}},
         "\xC3\xA9[i]t\xE4\xB8\xAD\xF0\x9F\x98\x80[/i]x"},
        {"whole paragraph double underline", {.text = "abc", .runs = {{0, 4, kDouble}}}, "abc"},
        {"single, then double, then plain: one run",
         {.text = "abcdefg", .runs = {{0, 2, kSingle}, {2, 2, kDouble}}},
         "[ul]abcd[/ul]efg"},
        {"double before single does not start a run",
         {.text = "abcdefg", .runs = {{0, 2, kDouble}, {2, 2, kSingle}}},
         "ab[ul]cd[/ul]efg"},
        {"small caps", {.text = "abc", .runs = {{1, 1, kSmallCaps}}}, "a[sc]b[/sc]c"},
        {"empty underline tag: not marked",
         {.text = "abc", .runs = {{0, 4, kSingle}}},
         "abc",
         [](RuleSet& r) { r.cmbSpezialUnderline.clear(); }},
        {"empty bold tag: italic still marked",
         {.text = "abc", .runs = {{0, 4, kBoldItalic}}},
         "[i]abc[/i]",
         [](RuleSet& r) { r.cmbSpecialBold.clear(); }},
        {"hard formats off",
         {.text = "abc", .runs = {{0, 4, kBold}}},
         "abc",
         [](RuleSet& r) { r.chkSpecial = 0; }},
    });
}

TEST(InlineMarkers, RunsOfSeveralFormatsNest) {
    check({
        {"whole paragraph bold and italic: the later format outside",
         {.text = "abc", .runs = {{0, 4, kBoldItalic}}},
         "[i][b]abc[/b][/i]"},
        {"same stretch inside the text",
         {.text = "abcdef", .runs = {{2, 2, kBoldItalic}}},
         "ab[i][b]cd[/b][/i]ef"},
        {"one start, the longer run outside",
         {.text = "abcdef", .runs = {{0, 2, kBoldItalic}, {2, 3, kItalic}}},
         "[i][b]ab[/b]cde[/i]f"},
        {"bold ends where italic starts",
         {.text = "abcd", .runs = {{0, 2, kBold}, {2, 2, kItalic}}},
         "[b]ab[/b][i]cd[/i]"},
        {"italic over the end of bold is closed and reopened",
         {.text = "abcdefgh", .runs = {{0, 2, kBold}, {2, 2, kBoldItalic}, {4, 2, kItalic}}},
         "[b]ab[i]cd[/i][/b][i]ef[/i]gh"},
        {"three formats in steps",
         {.text = "abcdef",
          .runs = {{0, 1, kBold},
                   {1, 1, kBoldItalic},
                   {2, 1, {.bold = true, .italic = true, .underline = UnderlineSingle}},
                   {3, 1, {.italic = true, .underline = UnderlineSingle}},
                   {4, 1, kSingle}}},
         "[b]a[i]b[ul]c[/ul][/i][/b][ul][i]d[/i]e[/ul]f"},
    });
}

TEST(InlineMarkers, Footnotes) {
    const auto number = [](RuleSet& r) {
        r.chkFussnoteNr = 1;
        r.cmbFussnoteNr = "n";
    };
    check({
        {"number as attribute",
         {.text = "Text*", .footnotes = {note(4, "Note", 1)}},
         "Text[fn] n=' 1'[>fn]Note[/fn]",
         number},
        {"without the number",
         {.text = "Text*", .footnotes = {note(4, "Note")}},
         "Text[fn][>fn]Note[/fn]"},
        {"two notes, each its own text",
         {.text = "a*b*", .footnotes = {note(1, "one", 1), note(3, "two", 2)}},
         "a[fn] n=' 1'[>fn]one[/fn]b[fn] n=' 2'[>fn]two[/fn]",
         number},
        {"several paragraphs joined by blanks",
         {.text = "a*", .footnotes = {note(1, "first\rsecond\r\nthird")}},
         "a[fn][>fn]first second  third[/fn]"},
        {"inside a bold run",
         {.text = "ab*cd", .runs = {{0, 6, kBold}}, .footnotes = {note(2, "N")}},
         "[b]ab[fn][>fn]N[/fn]cd[/b]"},
        {"bold ends at the plain reference: its end stays in front",
         {.text = "ab*cd", .runs = {{0, 2, kBold}}, .footnotes = {note(2, "N")}},
         "[b]ab[/b][fn][>fn]N[/fn]cd"},
        {"only the reference italic: the element wraps the note",
         {.text = "ab*", .runs = {{2, 1, kItalic}}, .footnotes = {note(2, "N")}},
         "ab[i][fn][>fn]N[/fn][/i]"},
        {"number option with an empty attribute name: no attribute",
         {.text = "a*", .footnotes = {note(1, "N")}},
         "a[fn][>fn]N[/fn]",
         [](RuleSet& r) {
             r.chkFussnoteNr = 1;
             r.cmbFussnoteNr.clear();
         }},
        {"a further reference to one note: its mark only",
         {.text = "a*b*", .footnotes = {note(1, "N", 1), {3, "N", 1, true}}},
         "a[fn] n=' 1'[>fn]N[/fn]b[fn] n=' 1'[>fn][/fn]",
         number},
        {"footnotes off: the reference stays",
         {.text = "a*", .footnotes = {note(1, "N")}},
         "a*",
         [](RuleSet& r) { r.chkFussnote = 0; }},
    });
}

TEST(InlineMarkers, Hyperlinks) {
    check({
        {"address .doc becomes .html",
         {.text = "see xyz", .hyperlinks = {link(4, 3, "report.doc", "Report")}},
         "see [a] href='report.html'[>a]Report[/a]"},
        {".docx gives .htmlx, .DOC stays",
         {.text = "ab", .hyperlinks = {link(0, 1, "a.docx", "A"), link(1, 1, "B.DOC", "B")}},
         "[a] href='a.htmlx'[>a]A[/a][a] href='B.DOC'[>a]B[/a]"},
        {"no replacement text",
         {.text = "x", .hyperlinks = {link(0, 1, "r.doc", "R")}},
         "[a] href='r.doc'[>a]R[/a]",
         [](RuleSet& r) { r.txtHyperlinkReplace.clear(); }},
        {"no attribute name",
         {.text = "x", .hyperlinks = {link(0, 1, "r.doc", "R")}},
         "[a][>a]R[/a]",
         [](RuleSet& r) { r.txtHyperlinkAttribute.clear(); }},
        {"apostrophe, object and line break in the address",
         {.text = "x", .hyperlinks = {link(0, 1, "it's\x01\x0B.doc", "R")}},
         "[a] href='it[']s  .html'[>a]R[/a]"},
        {"two links with text between",
         {.text = "one and two", .hyperlinks = {link(0, 3, "1", "One"), link(8, 3, "2", "Two")}},
         "[a] href='1'[>a]One[/a] and [a] href='2'[>a]Two[/a]"},
        {"touching links stay two",
         {.text = "onetwo", .hyperlinks = {link(0, 3, "1", "One"), link(3, 3, "2", "Two")}},
         "[a] href='1'[>a]One[/a][a] href='2'[>a]Two[/a]"},
        {"link ending with the last character",
         {.text = "see it", .hyperlinks = {link(4, 2, "x", "it")}},
         "see [a] href='x'[>a]it[/a]"},
        {"bold link: the run wraps the link",
         {.text = "a link b", .runs = {{2, 4, kBold}}, .hyperlinks = {link(2, 4, "x", "LINK")}},
         "a [b][a] href='x'[>a]LINK[/a][/b] b"},
        {"run starting inside a link covers the link",
         {.text = "ablinkcd", .runs = {{4, 4, kBold}}, .hyperlinks = {link(2, 4, "x", "L")}},
         "ab[b][a] href='x'[>a]L[/a]cd[/b]"},
        {"run ending inside a link covers the link",
         {.text = "ablinkcd", .runs = {{0, 3, kBold}}, .hyperlinks = {link(2, 4, "x", "L")}},
         "[b]ab[a] href='x'[>a]L[/a][/b]cd"},
        {"two runs of one format in a link become one",
         {.text = "ablinkcd",
          .runs = {{0, 3, kBold}, {4, 3, kBold}},
          .hyperlinks = {link(2, 4, "x", "L")}},
         "[b]ab[a] href='x'[>a]L[/a]c[/b]d"},
        {"a footnote inside a link follows it",
         {.text = "ab*cd", .footnotes = {note(2, "N")}, .hyperlinks = {link(0, 4, "x", "L")}},
         "[a] href='x'[>a]L[/a][fn][>fn]N[/fn]d"},
        {"links off: the characters stay",
         {.text = "abc", .hyperlinks = {link(0, 3, "x", "L")}},
         "abc",
         [](RuleSet& r) { r.chkHyperlinks = 0; }},
    });
}

TEST(InlineMarkers, PlainTextForAttributes) {
    check(
        {
            {"formats dropped, link display text kept, footnote dropped",
             {.text = "a link*b",
              .runs = {{0, 9, kBold}},
              .footnotes = {note(6, "N")},
              .hyperlinks = {link(2, 4, "x.doc", "LINK")}},
             "a LINKb"},
            {"footnotes off: the reference stays",
             {.text = "a*", .footnotes = {note(1, "N")}},
             "a*",
             [](RuleSet& r) { r.chkFussnote = 0; }},
        },
        InlineOutput::PlainText);
}

// Answers exactly what it was given, the way a reader with rough edges might.
class UncheckedDocument : public StoredDocument {
public:
    explicit UncheckedDocument(ParagraphData p) : given_(std::move(p)) {
        appendParagraph({.text = given_.text, .style = "P"});
    }
    std::span<const FormatRun> formatRuns(std::int64_t) const override { return given_.runs; }
    std::span<const FootnoteRef> footnotes(std::int64_t) const override { return given_.footnotes; }
    std::span<const HyperlinkSpan> hyperlinks(std::int64_t) const override {
        return given_.hyperlinks;
    }

private:
    ParagraphData given_;
};

TEST(InlineMarkers, ToleratesRoughAnswers) {
    const std::vector<Case> cases = {
        {"gap between runs is plain",
         {.text = "abcdef", .runs = {{0, 2, kBold}, {4, 3, kBold}}},
         "[b]ab[/b]cd[b]ef[/b]"},
        {"run beyond the mark", {.text = "abc", .runs = {{0, 100, kBold}}}, "[b]abc[/b]"},
        {"overlapping runs: the earlier one wins",
         {.text = "abcdef", .runs = {{0, 4, kBold}, {2, 5, kItalic}}},
         "[b]abcd[/b][i]ef[/i]"},
        {"link beyond the text is cut",
         {.text = "abc", .hyperlinks = {link(1, 10, "x", "L")}},
         "a[a] href='x'[>a]L[/a]"},
        {"overlapping link left out",
         {.text = "abcdef", .hyperlinks = {link(0, 3, "1", "A"), link(2, 3, "2", "B")}},
         "[a] href='1'[>a]A[/a]def"},
        {"footnotes beyond the text, twice at one place or out of order left out",
         {.text = "a*b*",
          .footnotes = {note(1, "one"), note(1, "again"), note(0, "back"), note(3, "two"),
                        note(9, "past")}},
         "a[fn][>fn]one[/fn]b[fn][>fn]two[/fn]"},
    };
    for (const Case& c : cases) {
        UncheckedDocument document(c.paragraph);
        EXPECT_EQ(MarkInlineMarkup(document, 1, markingRules(), c.paragraph.text),
                  expandMarkers(c.expected))
            << c.name;
    }
}

// Counts the questions asked of a document.
class CountingDocument : public StoredDocument {
public:
    std::span<const FormatRun> formatRuns(std::int64_t p) const override {
        ++formatQuestions;
        return StoredDocument::formatRuns(p);
    }
    std::span<const FootnoteRef> footnotes(std::int64_t p) const override {
        ++footnoteQuestions;
        return StoredDocument::footnotes(p);
    }
    std::span<const HyperlinkSpan> hyperlinks(std::int64_t p) const override {
        ++linkQuestions;
        return StoredDocument::hyperlinks(p);
    }
    mutable int formatQuestions = 0;
    mutable int footnoteQuestions = 0;
    mutable int linkQuestions = 0;
};

TEST(InlineMarkers, AsksOnlyWhatTheOptionsNeed) {
    struct Question {
        const char* name;
        std::function<void(RuleSet&)> adjust;
        int formats, footnotes, links;
    };
    const std::vector<Question> cases = {
        {"all on", [](RuleSet&) {}, 1, 1, 1},
        {"all off: nothing asked",
         [](RuleSet& r) { r.chkSpecial = r.chkFussnote = r.chkHyperlinks = 0; }, 0, 0, 0},
        {"hard formats without any tag",
         [](RuleSet& r) {
             r.chkFussnote = r.chkHyperlinks = 0;
             r.cmbSpecialBold = r.cmbSpecialItalics = r.cmbSpezialUnderline =
                 r.cmbSpecialSmallCaps = "";
         },
         0, 0, 0},
        {"footnotes only", [](RuleSet& r) { r.chkSpecial = r.chkHyperlinks = 0; }, 0, 1, 0},
    };
    for (const Question& c : cases) {
        auto document = std::make_shared<CountingDocument>();
        document->appendParagraph({.text = "text", .style = "P"});
        ConversionInput input;
        input.document = document;
        input.paragraphCount = 1;
        input.rules = markingRules();
        c.adjust(input.rules);
        EXPECT_EQ(MarkInlineFormats(input, 1, "text"), "text") << c.name;
        EXPECT_EQ(document->formatQuestions, c.formats) << c.name;
        EXPECT_EQ(document->footnoteQuestions, c.footnotes) << c.name;
        EXPECT_EQ(document->linkQuestions, c.links) << c.name;
    }
}

}  // namespace
}  // namespace tagloom
