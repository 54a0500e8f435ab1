/*
 * Checks WriteInlineMarkers, which turns a paragraph's format runs, footnotes and hyperlinks into
 * marker text. The expected strings use brief marker names that ExpandMarkers widens before
 * comparison. Each case puts one paragraph into a fresh StoredDocument and starts from
 * MarkingRules, with an optional adjust function that changes options first. UncheckedDocument
 * returns malformed runs, links and notes unchanged, to show which are cut or dropped.
 * CountingDocument counts queries, to show that only data the enabled options need is fetched.
 */
#include <gtest/gtest.h>

#include <functional>

#include "convert/Conversion.h"
#include "support/InlineFixtures.h"

namespace tagloom {
namespace {

using testing::ExpandMarkers;
using testing::kBold;
using testing::kBoldItalic;
using testing::kDouble;
using testing::kItalic;
using testing::kSingle;
using testing::kSmallCaps;
using testing::MarkingRules;

struct Case {
    const char* name;
    ParagraphData paragraph;
    std::string expected;  // brief marker names, see ExpandMarkers
    // Left empty when a case keeps MarkingRules as they are; check skips it then.
    std::function<void(RuleSet&)> adjust = {};
};

// Paragraph 1 is the only paragraph appended to each fresh document.
void check(const std::vector<Case>& cases, InlineOutput output = InlineOutput::Markers) {
    for (const Case& c : cases) {
        StoredDocument document;
        document.appendParagraph(c.paragraph);
        RuleSet rules = MarkingRules();
        if (c.adjust) c.adjust(rules);
        EXPECT_EQ(WriteInlineMarkers(document, 1, rules, c.paragraph.text, output),
                  ExpandMarkers(c.expected))
            << c.name;
    }
}

// The number defaults to 1, so cases that do not print numbers can leave it out.
FootnoteRef note(std::int64_t offset, std::string text, std::int64_t number = 1) {
    return {offset, std::move(text), number};
}

HyperlinkSpan link(std::int64_t start, std::int64_t length, std::string address,
                   std::string display) {
    return {start, length, std::move(address), std::move(display)};
}

// Offsets count characters, and the paragraph mark sits one past the last one. For "abc", a run
// {0, 4} includes the mark, and for "abcdef" {2, 5} ends the same as {2, 4}.
TEST(InlineMarkers, FormatRuns) {
    check({
        {"whole paragraph", {.text = "abc", .runs = {{0, 4, kBold}}}, "[b]abc[/b]"},
        {"empty paragraph with a bold mark: no empty element",
         {.text = "", .runs = {{0, 1, kBold}}},
         ""},
        {"only the mark bold (a table cell's end after italic text): no empty element",
         {.text = "abc", .runs = {{0, 3, kItalic}, {3, 1, kBold}}},
         "[i]abc[/i]"},
        {"a run over optional hyphens only: nothing, and the hyphens go",
         {.text = "a\x1F\x1F"
                  "b",
          .runs = {{1, 2, kSmallCaps}, {3, 1, kSingle}}},
         "a[ul]b[/ul]"},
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
        {"a piece reopened over nothing that stays is not written",
         {.text = "ab\x1F", .runs = {{0, 1, kBold}, {1, 1, kBoldItalic}, {2, 2, kItalic}}},
         "[b]a[i]b[/i][/b]"},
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
    // The "*" at each offset is replaced by the note element; a number attribute carries a leading
    // blank, as in n=' 1'.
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
    // With a replacement text set in the rules, a .doc or .docx address, in any case, ends in
    // .html.
    check({
        {"address .doc becomes .html",
         {.text = "see xyz", .hyperlinks = {link(4, 3, "report.doc", "xyz")}},
         "see [a] href='report.html'[>a]xyz[/a]"},
        {".docx and .DOC are extensions too",
         {.text = "ab", .hyperlinks = {link(0, 1, "a.docx", "a"), link(1, 1, "B.DOC", "b")}},
         "[a] href='a.html'[>a]a[/a][a] href='B.html'[>a]b[/a]"},
        {"no replacement text",
         {.text = "x", .hyperlinks = {link(0, 1, "r.doc", "x")}},
         "[a] href='r.doc'[>a]x[/a]",
         [](RuleSet& r) { r.txtHyperlinkReplace.clear(); }},
        {"no attribute name",
         {.text = "x", .hyperlinks = {link(0, 1, "r.doc", "x")}},
         "[a][>a]x[/a]",
         [](RuleSet& r) { r.txtHyperlinkAttribute.clear(); }},
        {"apostrophe, tab, object and line break in the address",
         {.text = "x", .hyperlinks = {link(0, 1, "it's\t\x01\x0B.doc", "x")}},
         "[a] href='it[']s[tab]  .html'[>a]x[/a]"},
        {"two links with text between",
         {.text = "one and two", .hyperlinks = {link(0, 3, "1", "one"), link(8, 3, "2", "two")}},
         "[a] href='1'[>a]one[/a] and [a] href='2'[>a]two[/a]"},
        {"touching links stay two",
         {.text = "onetwo", .hyperlinks = {link(0, 3, "1", "one"), link(3, 3, "2", "two")}},
         "[a] href='1'[>a]one[/a][a] href='2'[>a]two[/a]"},
        {"a run across touching links: one piece in each, nothing empty between",
         {.text = "onetwo",
          .runs = {{1, 4, kItalic}},
          .hyperlinks = {link(0, 3, "1", "one"), link(3, 3, "2", "two")}},
         "[a] href='1'[>a]o[i]ne[/i][/a][a] href='2'[>a][i]tw[/i]o[/a]"},
        {"link ending with the last character",
         {.text = "see it", .hyperlinks = {link(4, 2, "x", "it")}},
         "see [a] href='x'[>a]it[/a]"},
        {"a bold word inside a link",
         {.text = "xa b cx", .runs = {{3, 1, kBold}}, .hyperlinks = {link(1, 5, "x", "a b c")}},
         "x[a] href='x'[>a]a [b]b[/b] c[/a]x"},
        {"bold link: the run inside the link",
         {.text = "a link b", .runs = {{2, 4, kBold}}, .hyperlinks = {link(2, 4, "x", "link")}},
         "a [a] href='x'[>a][b]link[/b][/a] b"},
        {"a run holding the whole link stays around it",
         {.text = "a link b", .runs = {{0, 8, kBold}}, .hyperlinks = {link(2, 4, "x", "link")}},
         "[b]a [a] href='x'[>a]link[/a] b[/b]"},
        {"run starting inside a link is cut at its end",
         {.text = "ablinkcd", .runs = {{4, 4, kBold}}, .hyperlinks = {link(2, 4, "x", "link")}},
         "ab[a] href='x'[>a]li[b]nk[/b][/a][b]cd[/b]"},
        {"run ending inside a link is cut at its start",
         {.text = "ablinkcd", .runs = {{0, 3, kBold}}, .hyperlinks = {link(2, 4, "x", "link")}},
         "[b]ab[/b][a] href='x'[>a][b]l[/b]ink[/a]cd"},
        {"runs crossing both edges, italic over the whole link",
         {.text = "ablinkcd",
          .runs = {{0, 3, kBoldItalic}, {3, 1, kItalic}, {4, 3, kBoldItalic}},
          .hyperlinks = {link(2, 4, "x", "link")}},
         "[i][b]ab[/b][a] href='x'[>a][b]l[/b]i[b]nk[/b][/a][b]c[/b][/i]d"},
        {"a footnote inside a link stays in place",
         {.text = "ab*cd", .footnotes = {note(2, "N")}, .hyperlinks = {link(0, 4, "x", "ab*c")}},
         "[a] href='x'[>a]ab[fn][>fn]N[/fn]c[/a]d"},
        {"dashes in the address are kept apart from the text's",
         {.text = "a\xE2\x80\x93z",
          .hyperlinks = {link(0, 3, "x/a\xE2\x80\x93z\xE2\x80\x94\x1F.doc", "a-z")}},
         "[a] href='x/a[ndash]z[mdash] .html'[>a]a\xE2\x80\x93z[/a]"},
        {"links off: the characters stay",
         {.text = "abc", .hyperlinks = {link(0, 3, "x", "abc")}},
         "abc",
         [](RuleSet& r) { r.chkHyperlinks = 0; }},
    });
}

// PlainText drops formats and footnotes but keeps link characters; Beside returns only the links,
// with any footnote inside them, and the footnotes, in text order.
TEST(InlineMarkers, PlainTextForAttributesAndWhatStandsBeside) {
    check(
        {
            {"formats dropped, link characters kept, footnote dropped",
             {.text = "a link*b",
              .runs = {{0, 9, kBold}},
              .footnotes = {note(6, "N")},
              .hyperlinks = {link(2, 4, "x.doc", "link")}},
             "a linkb"},
            {"footnotes off: the reference stays",
             {.text = "a*", .footnotes = {note(1, "N")}},
             "a*",
             [](RuleSet& r) { r.chkFussnote = 0; }},
        },
        InlineOutput::PlainText);
    check(
        {
            {"only the links, with their text, and the footnotes, in order; no formats",
             {.text = "a link*b*c",
              .runs = {{0, 11, kBold}},
              .footnotes = {note(6, "N", 1), note(8, "M", 2)},
              .hyperlinks = {link(2, 5, "x.doc", "link*")}},
             "[a] href='x.html'[>a]link[fn][>fn]N[/fn][/a][fn][>fn]M[/fn]"},
            {"nothing to stand beside the value", {.text = "plain"}, ""},
        },
        InlineOutput::Beside);
}

// Answers exactly what it was given, the way a reader with rough edges might.
class UncheckedDocument : public StoredDocument {
public:
    // Only text and style go through appendParagraph; the overrides return the given runs, notes
    // and links unchanged for any paragraph number.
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

// Shows how bad answers are treated: gaps stay plain, ends beyond the text are cut, an overlapping
// run starts after the earlier one ends, and an overlapping link is dropped. Notes at a repeated,
// earlier or past-the-end offset are left out.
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
         {.text = "abc", .hyperlinks = {link(1, 10, "x", "bc")}},
         "a[a] href='x'[>a]bc[/a]"},
        {"overlapping link left out",
         {.text = "abcdef", .hyperlinks = {link(0, 3, "1", "abc"), link(2, 3, "2", "cde")}},
         "[a] href='1'[>a]abc[/a]def"},
        {"footnotes beyond the text, twice at one place or out of order left out",
         {.text = "a*b*",
          .footnotes = {note(1, "one"), note(1, "again"), note(0, "back"), note(3, "two"),
                        note(9, "past")}},
         "a[fn][>fn]one[/fn]b[fn][>fn]two[/fn]"},
    };
    for (const Case& c : cases) {
        UncheckedDocument document(c.paragraph);
        // Uses the default Markers output, the same as check.
        EXPECT_EQ(WriteInlineMarkers(document, 1, MarkingRules(), c.paragraph.text),
                  ExpandMarkers(c.expected))
            << c.name;
    }
}

// Counts the questions asked of a document.
class CountingDocument : public StoredDocument {
public:
    // The counters are mutable because the overridden queries are const.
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
        // With footnotes off their reference marks still go: only the notes are asked for.
        {"all off: only the notes asked",
         [](RuleSet& r) { r.chkSpecial = r.chkFussnote = r.chkHyperlinks = 0; }, 0, 1, 0},
        {"hard formats without any tag",
         [](RuleSet& r) {
             r.chkFussnote = r.chkHyperlinks = 0;
             r.cmbSpecialBold = r.cmbSpecialItalics = r.cmbSpezialUnderline =
                 r.cmbSpecialSmallCaps = "";
         },
         0, 1, 0},
        {"footnotes only", [](RuleSet& r) { r.chkSpecial = r.chkHyperlinks = 0; }, 0, 1, 0},
    };
    for (const Question& c : cases) {
        auto document = std::make_shared<CountingDocument>();
        document->appendParagraph({.text = "text", .style = "P"});
        ConversionInput input;
        input.document = document;
        input.paragraphCount = 1;
        input.rules = MarkingRules();
        c.adjust(input.rules);
        // The text comes back unchanged in every case, since the paragraph has no runs, notes or
        // links; only the query counts differ.
        EXPECT_EQ(MarkInlineFormats(input, 1, "text"), "text") << c.name;
        EXPECT_EQ(document->formatQuestions, c.formats) << c.name;
        EXPECT_EQ(document->footnoteQuestions, c.footnotes) << c.name;
        EXPECT_EQ(document->linkQuestions, c.links) << c.name;
    }
}

}  // namespace
}  // namespace tagloom
