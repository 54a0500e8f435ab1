#include <gtest/gtest.h>

#include <stdexcept>

#include "source/DocumentDump.h"
#include "source/StoredDocument.h"

namespace tagloom {
namespace {

TEST(StoredDocument, PositionsCountCharactersAndMarks) {
    StoredDocument doc;
    doc.appendParagraph({.text = "Über", .style = "Heading 1"});
    doc.appendParagraph({.text = "", .style = "Normal"});
    doc.appendParagraph({.text = "a\xe2\x80\x93z", .style = "Heading 1"});

    EXPECT_EQ(doc.paragraphCount(), 3);
    EXPECT_EQ(doc.characterCount(), 5 + 1 + 4);
    EXPECT_EQ(doc.paragraphBounds(2).start, 5);
    EXPECT_EQ(doc.paragraphBounds(2).end, 6);
    EXPECT_EQ(doc.paragraphBounds(3).end, 10);
    EXPECT_EQ(doc.rangeText(2, 8), "er\r\ra\xe2\x80\x93");
    EXPECT_EQ(doc.paragraphText(3), "a\xe2\x80\x93z");
    EXPECT_EQ(doc.paragraphStyle(3), "Heading 1");
    EXPECT_THROW(doc.paragraphStyle(4), std::out_of_range);
}

TEST(StoredDocument, RunsAreClippedFilledAndMerged) {
    StoredDocument doc;
    CharFormat bold;
    bold.bold = true;
    doc.appendParagraph({.text = "abcdef",
                         .runs = {{4, 10, bold}, {1, 1, bold}, {2, 1, bold}},
                         .footnotes = {{9, "outside", 1}, {3, "kept", 2}},
                         .hyperlinks = {{2, 3, "x", "X"}, {0, 3, "y", "Y"}}});
    const auto runs = doc.formatRuns(1);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].length, 1);
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_EQ(runs[1].start, 1);
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_EQ(runs[3].start, 4);
    EXPECT_EQ(runs[3].length, 3);  // up to and including the mark
    ASSERT_EQ(doc.footnotes(1).size(), 1u);
    ASSERT_EQ(doc.hyperlinks(1).size(), 2u);
    EXPECT_EQ(doc.hyperlinks(1)[1].start, 3);  // cut where the first link ends
}

TEST(StoredDocument, ParagraphsAlikeInARowAnswerOneByOne) {
    // Alike paragraphs in a row share their storage; every question still has its own answer.
    CharFormat bold;
    bold.bold = true;
    const std::vector<ParagraphData> paragraphs = {
        {.text = "ab", .style = "A"},
        {.text = "ab", .style = "A"},
        {.text = "ab", .style = "A"},
        {.text = "", .style = "A"},
        {.text = "", .style = "A"},
        {.text = "", .style = "B"},
        {.text = "", .style = "B", .runs = {{0, 1, bold}}},
        {.text = "", .style = "B", .list = {ListKind::Numbered, 1}},
        {.text = "a\x02", .style = "B", .footnotes = {{1, "n", 1}}},
        {.text = "a\x02", .style = "B", .footnotes = {{1, "", 1, true}}},
        {.text = "ab", .style = "A"},
    };
    StoredDocument doc;
    std::string all;
    for (const ParagraphData& p : paragraphs) {
        doc.appendParagraph(p);
        all += p.text + "\r";
    }
    ASSERT_EQ(doc.paragraphCount(), static_cast<std::int64_t>(paragraphs.size()));
    EXPECT_EQ(doc.characterCount(), static_cast<std::int64_t>(all.size()));
    std::int64_t start = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const auto n = static_cast<std::int64_t>(i + 1);
        const ParagraphData& p = paragraphs[i];
        EXPECT_EQ(doc.paragraphText(n), p.text) << n;
        EXPECT_EQ(doc.paragraphStyle(n), p.style) << n;
        EXPECT_EQ(doc.listInfo(n).kind, p.list.kind) << n;
        EXPECT_EQ(doc.paragraphBounds(n).start, start) << n;
        start += static_cast<std::int64_t>(p.text.size()) + 1;
        EXPECT_EQ(doc.paragraphBounds(n).end, start) << n;
        EXPECT_EQ(doc.formatRuns(n).back().format.bold, !p.runs.empty()) << n;
        EXPECT_EQ(doc.footnotes(n).size(), p.footnotes.size()) << n;
        // alike to the one before: 2, 3 ("ab"), 5 (empty); never with notes or links
        EXPECT_EQ(doc.sameAsPrevious(n), n == 2 || n == 3 || n == 5) << n;
        std::int64_t alike = 0;  // as those answers give it
        while (n + alike < doc.paragraphCount() && doc.sameAsPrevious(n + alike + 1)) ++alike;
        EXPECT_EQ(doc.alikeFollowing(n), alike) << n;
    }
    EXPECT_FALSE(doc.sameAsPrevious(0));
    EXPECT_FALSE(doc.sameAsPrevious(doc.paragraphCount() + 1));
    for (std::int64_t from = 0; from <= doc.characterCount(); ++from) {
        for (std::int64_t to = from; to <= doc.characterCount(); ++to)
            EXPECT_EQ(doc.rangeText(from, to), all.substr(from, to - from)) << from << ".." << to;
    }
}

TEST(StoredDocument, AppendingAgainIsAppendingTheSame) {
    CharFormat bold;
    bold.bold = true;
    const ParagraphData first = {.text = "x", .style = "A"};
    const ParagraphData second = {.text = "ab", .style = "A", .runs = {{1, 2, bold}}};
    StoredDocument again, same;
    again.appendParagraph(first);
    again.appendAgain();
    again.appendParagraph(second);
    again.appendAgain();
    again.appendAgain();
    for (const ParagraphData* p : {&first, &first, &second, &second, &second})
        same.appendParagraph(*p);
    ASSERT_EQ(again.paragraphCount(), 5);
    EXPECT_EQ(DumpDocument(again), DumpDocument(same));
    for (std::int64_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(again.paragraphBounds(i).start, same.paragraphBounds(i).start) << i;
        EXPECT_EQ(again.sameAsPrevious(i), same.sameAsPrevious(i)) << i;
        EXPECT_EQ(again.alikeFollowing(i), same.alikeFollowing(i)) << i;
    }

    StoredDocument none;
    EXPECT_THROW(none.appendAgain(), std::logic_error);
    none.appendParagraph({.text = "a\x02", .footnotes = {{1, "n", 1}}});
    EXPECT_THROW(none.appendAgain(), std::logic_error);  // a note is never repeated
}

TEST(StoredDocument, DumpIsStable) {
    StoredDocument doc;
    CharFormat f;
    f.italic = true;
    f.underline = UnderlineDouble;
    doc.appendParagraph({.text = "a\x0b"
                                 "b\\",
                         .style = "List",
                         .list = {ListKind::Numbered, 2},
                         .runs = {{0, 1, f}},
                         .footnotes = {{2, "note", 1}},
                         .hyperlinks = {{3, 1, "#top", "b"}}});
    EXPECT_EQ(DumpDocument(doc),
              "paragraphs: 1 characters: 5\n"
              "[1] style=\"List\" list=3/2\n"
              "  text: a\\x0bb\\x5c\n"
              "  run 0+1 italic underline=3\n"
              "  note 2 #1: note\n"
              "  link 3+1 \"#top\": b\n");
}

}  // namespace
}  // namespace tagloom
