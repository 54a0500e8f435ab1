// The FIB, the piece table and the text assembly on streams built in memory.
#include <gtest/gtest.h>

#include "source/SourceError.h"
#include "source/doc/DocReader.h"
#include "source/doc/Fib.h"
#include "source/doc/PieceTable.h"
#include "support/SyntheticDoc.h"

namespace tagloom::doc {
namespace {

using test::MakeDoc;
using test::SyntheticDoc;
using test::SyntheticNotes;
using test::SyntheticPiece;

std::unique_ptr<StoredDocument> read(const SyntheticDoc& doc) {
    return ReadDocStreams(doc.wordDocument, doc.table, "test.doc");
}

std::string readError(const SyntheticDoc& doc) {
    try {
        read(doc);
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file(), "test.doc");
        return e.reason();
    }
    return "(no error)";
}

std::vector<std::string> texts(const StoredDocument& document) {
    std::vector<std::string> out;
    for (std::int64_t i = 1; i <= document.paragraphCount(); ++i)
        out.push_back(document.paragraphText(i));
    return out;
}

TEST(Fib, ReadsCountsPairsAndTheTableStream) {
    SyntheticDoc doc = MakeDoc({{u"Hello\r"}});
    test::PutU32(doc.wordDocument, test::kFibRgFcLcb + 73 * 8, 0x1234);    // fcPlfLst
    test::PutU32(doc.wordDocument, test::kFibRgFcLcb + 47 * 8 + 4, 0x55);  // lcbPlcfendTxt
    const Fib fib = ReadFib(doc.wordDocument, "test.doc");
    EXPECT_EQ(fib.ccpText, 6);
    EXPECT_EQ(fib.fcPlfLst, 0x1234u);
    EXPECT_EQ(fib.lcbPlcfendTxt, 0x55u);
    EXPECT_STREQ(fib.tableStreamName(), "1Table");
    EXPECT_GT(fib.lcbClx, 0u);
}

// Damage to the FIB and the piece table: each gives its own message, never a crash.
TEST(Fib, RejectsWhatItCannotRead) {
    struct Case {
        const char* name;
        void (*damage)(SyntheticDoc&);
        const char* reason;
    };
    const Case cases[] = {
        {"empty stream", [](SyntheticDoc& d) { d.wordDocument.clear(); },
         "the WordDocument stream is too short for its file information block"},
        {"not Word", [](SyntheticDoc& d) { test::PutU16(d.wordDocument, 0, 0x1234); },
         "the WordDocument stream is not a Word document (no Word identifier in its header)"},
        {"Word 97 identifier, older version",
         [](SyntheticDoc& d) { test::PutU16(d.wordDocument, test::kFibNFib, 104); },
         "the file information block gives an unknown Word version (nFib 104)"},
        {"Word 2", [](SyntheticDoc& d) { test::PutU16(d.wordDocument, 0, 0xA59B); },
         "is a Word document older than Word 6.0, which is not supported"},
        {"encrypted", [](SyntheticDoc& d) { d.wordDocument[test::kFibFlags + 1] |= 0x01; },
         "is password-protected"},
        {"obfuscated", [](SyntheticDoc& d) { d.wordDocument[test::kFibFlags + 1] |= 0x80; },
         "is password-protected"},
        {"FIB cut in FibRgLw", [](SyntheticDoc& d) { d.wordDocument.resize(100); },
         "the file information block is truncated (FibRgLw97)"},
        {"FIB cut in FibRgFcLcb", [](SyntheticDoc& d) { d.wordDocument.resize(400); },
         "the file information block is truncated (FibRgFcLcb)"},
        {"csw too large", [](SyntheticDoc& d) { test::PutU16(d.wordDocument, 32, 0xFFFF); },
         "the file information block is truncated (FibRgW97)"},
        {"negative ccpText",
         [](SyntheticDoc& d) { test::PutU32(d.wordDocument, test::kFibRgLw + 12, 0x80000000u); },
         "the file information block gives a negative text length"},
        {"no CLX",
         [](SyntheticDoc& d) {
             test::PutU32(d.wordDocument, test::kFibRgFcLcb + test::kPairClx * 8 + 4, 0);
         },
         "the document has no piece table (CLX)"},
        {"CLX outside the table", [](SyntheticDoc& d) { d.table.pop_back(); },
         "the piece table (CLX) lies outside the table stream"},
        {"no Pcdt",
         [](SyntheticDoc& d) {
             d.table[test::ReadU32Le(d.wordDocument, test::kFibRgFcLcb + test::kPairClx * 8)] =
                 0x07;
         },
         "the piece table (CLX) has no Pcdt"},
        {"PlcPcd of odd length",
         [](SyntheticDoc& d) {
             const auto clx =
                 test::ReadU32Le(d.wordDocument, test::kFibRgFcLcb + test::kPairClx * 8);
             test::PutU32(d.table, clx + 1, test::ReadU32Le(d.table, clx + 1) - 1);
         },
         "the piece table (PlcPcd) has an invalid length"},
        {"piece beyond the stream", [](SyntheticDoc& d) { d.wordDocument.resize(1026); },
         "a piece of text lies outside the WordDocument stream"},
        {"first CP not 0",
         [](SyntheticDoc& d) {
             const auto clx =
                 test::ReadU32Le(d.wordDocument, test::kFibRgFcLcb + test::kPairClx * 8);
             test::PutU32(d.table, clx + 5, 1);
         },
         "the piece table does not start at character 0"},
        {"Prc longer than the CLX",
         [](SyntheticDoc& d) {
             const auto clx =
                 test::ReadU32Le(d.wordDocument, test::kFibRgFcLcb + test::kPairClx * 8);
             d.table[clx] = 0x01;
             test::PutU16(d.table, clx + 1, 0x7FFF);
         },
         "the piece table (CLX) has a Prc of invalid length"},
    };
    for (const Case& c : cases) {
        SyntheticDoc doc = MakeDoc({{u"Hello\r"}});
        c.damage(doc);
        EXPECT_EQ(readError(doc), c.reason) << c.name;
    }
}

TEST(PieceTable, PiecesClaimingMoreTextThanTheStreamAreRejected) {
    // Many pieces over the same bytes: a sound file never does this, a hostile one would make a
    // small file claim any amount of text.
    SyntheticDoc doc = MakeDoc(std::vector<SyntheticPiece>(200, SyntheticPiece{u"Hello\r"}));
    const auto clx = test::ReadU32Le(doc.wordDocument, test::kFibRgFcLcb + test::kPairClx * 8);
    const std::size_t pcds = clx + 5 + 201 * 4;
    for (std::size_t i = 1; i < 200; ++i)
        test::PutU32(doc.table, pcds + i * 8 + 2, test::ReadU32Le(doc.table, pcds + 2));
    doc.wordDocument.resize(1024 + 12);
    EXPECT_EQ(readError(doc),
              "the piece table claims more text than the WordDocument stream holds");
}

TEST(PieceTable, CompressedTextUsesTheWordMappingOfWindows1252) {
    // [MS-DOC] FcCompressed: 0x82..0x9F as Windows-1252, other bytes as their code point.
    const std::vector<std::uint8_t> bytes = {'a',  0x93, 'q',  0x94, 0x96,
                                             0x97, 0x80, 0xE4, 0x9F, 13};
    auto doc = read(MakeDoc({{u"", true, bytes}}));
    ASSERT_EQ(doc->paragraphCount(), 1);
    EXPECT_EQ(doc->paragraphText(1), "a\u201Cq\u201D\u2013\u2014\u0080\u00E4\u0178");
}

TEST(PieceTable, FastSavedPiecesAreReadInCharacterOrder) {
    // Pieces stored back to front, 8-bit and UTF-16 mixed, a Prc before the Pcdt.
    const std::vector<SyntheticPiece> pieces = {
        {u"First ", true}, {u"\u0436\u00FCrich\r", false}, {u"Second", true}, {u"\r", false}};
    auto doc = read(MakeDoc(pieces, /*reverseStorage=*/true, 0, {}, /*prcCount=*/2));
    EXPECT_EQ(texts(*doc), (std::vector<std::string>{"First \u0436\u00FCrich", "Second"}));
    EXPECT_EQ(doc->characterCount(), 20);
}

// Characters as the document's text shows them.
TEST(TextAssembly, ControlAndSpecialCharacters) {
    struct Case {
        const char* name;
        std::u16string stored;
        std::string shown;
    };
    const Case cases[] = {
        {"kept",
         u"a\x0B"
         u"b\x0C"
         u"c\x1F"
         u"d\x01"
         u"e\tf",
         "a\x0B"
         "b\x0C"
         "c\x1F"
         "d\x01"
         "e\tf"},
        {"dashes", u"\u2013\u2014", "\u2013\u2014"},
        {"column break reads as a break",
         u"a\x0E"
         u"b",
         "a\x0C"
         "b"},
        {"non-breaking hyphen",
         u"a\x1E"
         u"b",
         "a\u2011b"},
        {"dropped marks",
         u"a\x02\x03\x04\x05\x08"
         u"b",
         "ab"},
        {"surrogate pair", u"\U0001F600!", "\U0001F600!"},
        {"lone surrogate", u"\xD800x", "\uFFFDx"},
    };
    for (const Case& c : cases) {
        auto doc = read(MakeDoc({{c.stored + u"\r"}}));
        ASSERT_EQ(doc->paragraphCount(), 1) << c.name;
        EXPECT_EQ(doc->paragraphText(1), c.shown) << c.name;
    }
}

TEST(TextAssembly, ParagraphsEndAtMarksAndCells) {
    auto doc = read(MakeDoc({{u"one\rtwo\x07three\r\rfour"}}));
    // The main text's last paragraph may lack its mark in a damaged file: still a paragraph.
    EXPECT_EQ(texts(*doc), (std::vector<std::string>{"one", "two", "three", "", "four"}));
    EXPECT_EQ(doc->paragraphBounds(2).start, 4);
}

TEST(TextAssembly, SectionMarksEndParagraphsPageBreaksDoNot) {
    // Sections end behind CP 6 (the 12 at CP 5) and behind the last mark; the 12 at CP 7 is a
    // page break inside a paragraph.
    auto doc = read(MakeDoc({{u"Text\r\x0C"
                              u"a\x0C"
                              u"b\r"}},
                            false, 0, {}, 0, {6, 10}));
    EXPECT_EQ(texts(*doc), (std::vector<std::string>{"Text", "\x0C",
                                                     "a\x0C"
                                                     "b"}));
}

TEST(TextAssembly, OnlyTheMainTextMakesParagraphs) {
    // ccpText = 6: the rest is the footnote subdocument, not paragraphs.
    auto doc = read(MakeDoc({{u"Main.\rnote text\r"}}, false, 6));
    EXPECT_EQ(texts(*doc), (std::vector<std::string>{"Main."}));
}

TEST(TextAssembly, FieldsShowTheirResults) {
    struct Case {
        const char* name;
        std::u16string stored;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"result only",
         u"a\x13 PAGE \x14"
         u"7\x15 b\r",
         {"a7 b"}},
        {"no result",
         u"a\x13 TC \"x\" \x15"
         u"b\r",
         {"ab"}},
        {"nested in the result",
         u"\x13 IF \x14<\x13 PAGE \x14"
         u"3\x15>\x15\r",
         {"<3>"}},
        {"nested in the instruction",
         u"\x13 IF \x13 PAGE \x14"
         u"3\x15 = 3 \x14yes\x15\r",
         {"yes"}},
        {"result over two paragraphs", u"\x13 TOC \x14one\rtwo\x15!\r", {"one", "two!"}},
        {"stray separator and end",
         u"a\x14"
         u"b\x15"
         u"c\r",
         {"abc"}},
        {"field never closed",
         u"a\x13 PAGE \x14"
         u"1\rb\r",
         {"a1", "b"}},
        {"phonetic guide", u"\x13 EQ \\o\\ad(\\s\\up 9(ruby),base)\x15!\r", {"base!"}},
    };
    for (const Case& c : cases) {
        auto doc = read(MakeDoc({{c.stored}}));
        EXPECT_EQ(texts(*doc), c.shown) << c.name;
    }
}

TEST(TextAssembly, HyperlinksGiveAddressAndDisplayText) {
    auto doc =
        read(MakeDoc({{u"See \x13 HYPERLINK \"http://a.example/x\" \\o \"tip\" \x01\x14the "
                       u"\x13 PAGE \x14"
                       u"2\x15 page\x15 and \x13 HYPERLINK \\l \"bm\" \x14"
                       u"here\x15.\r"}}));
    ASSERT_EQ(doc->paragraphCount(), 1);
    EXPECT_EQ(doc->paragraphText(1), "See the 2 page and here.");
    const auto links = doc->hyperlinks(1);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].start, 4);
    EXPECT_EQ(links[0].length, 10);
    EXPECT_EQ(links[0].address, "http://a.example/x");
    EXPECT_EQ(links[0].displayText, "the 2 page");
    EXPECT_EQ(links[1].start, 19);
    EXPECT_EQ(links[1].address, "#bm");
    EXPECT_EQ(links[1].displayText, "here");
}

TEST(TextAssembly, ALinkOverTwoParagraphsIsALinkInEach) {
    auto doc = read(MakeDoc({{u"a \x13HYPERLINK \"u\"\x14one\rtwo\x15 b\r"}}));
    ASSERT_EQ(doc->paragraphCount(), 2);
    ASSERT_EQ(doc->hyperlinks(1).size(), 1u);
    ASSERT_EQ(doc->hyperlinks(2).size(), 1u);
    EXPECT_EQ(doc->hyperlinks(1)[0].start, 2);
    EXPECT_EQ(doc->hyperlinks(1)[0].displayText, "one");
    EXPECT_EQ(doc->hyperlinks(2)[0].start, 0);
    EXPECT_EQ(doc->hyperlinks(2)[0].displayText, "two");
    EXPECT_EQ(doc->hyperlinks(2)[0].address, "u");
}

TEST(TextAssembly, FieldsNestedBeyondReasonAreHiddenAndReported) {
    const std::u16string deep =
        std::u16string(100000, u'\x13') + u"x" + std::u16string(100000, u'\x15') + u"after\r";
    auto doc = read(MakeDoc({{deep}}));
    EXPECT_EQ(doc->paragraphText(1), "after");
    ASSERT_EQ(doc->warnings().size(), 1u);
    EXPECT_EQ(doc->warnings()[0],
              "fields are nested deeper than 64 levels; what the deeper ones hold is left out");
}

TEST(TextAssembly, NestedLinksMakeOneLink) {
    std::u16string text;
    for (int i = 0; i < 100000; ++i)
        text +=
            u"\x13HYPERLINK \\* MERGEFORMAT \"u\"\x14"
            u"a";
    text += std::u16string(100000, u'\x15') + u"\r";
    auto doc = read(MakeDoc({{text}}));
    ASSERT_EQ(doc->hyperlinks(1).size(), 1u);
    EXPECT_EQ(doc->hyperlinks(1)[0].address, "u");
    EXPECT_EQ(doc->hyperlinks(1)[0].length, 64);
}

TEST(Footnotes, TextAndNumberAtTheReferenceMark) {
    // Main text "A\x02 b\x02\r" (ccpText 6), then the notes: "\x02 one\r" and "\x02\ttwo\rmore\r".
    SyntheticNotes notes;
    notes.refCps = {4, 1};  // out of order in the file: numbered in document order
    notes.textCps = {0, 6, 17};
    auto doc = read(MakeDoc({{u"A\x02 b\x02\r\x02 one\r\x02\ttwo\rmore\r"}}, false, 6, notes));
    ASSERT_EQ(doc->paragraphCount(), 1);
    EXPECT_EQ(doc->paragraphText(1), "A\x02 b\x02");
    const auto refs = doc->footnotes(1);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].offset, 1);
    EXPECT_EQ(refs[0].number, 1);
    EXPECT_EQ(refs[0].text, "two more");  // the second entry of the table, at CP 1
    EXPECT_EQ(refs[1].offset, 4);
    EXPECT_EQ(refs[1].number, 2);
    EXPECT_EQ(refs[1].text, "one");
}

TEST(Footnotes, DamagedNoteTablesFailOrReadEmpty) {
    SyntheticNotes notes;
    notes.refCps = {1};
    notes.textCps = {5, 0};  // backwards: an empty text, not a read across the subdocument
    auto doc = read(MakeDoc({{u"A\x02\rnote\r"}}, false, 3, notes));
    ASSERT_EQ(doc->footnotes(1).size(), 1u);
    EXPECT_EQ(doc->footnotes(1)[0].text, "");

    // Ranges that go back over text an earlier note has: each character goes to one note.
    SyntheticNotes repeating;
    repeating.refCps = {0, 1, 2, 3};
    repeating.textCps = {0, 3, 0, 3, 4};
    auto again = read(MakeDoc({{u"\x02\x02\x02\x02\rab\rc\r"}}, false, 5, repeating));
    std::vector<std::string> texts;
    for (const FootnoteRef& ref : again->footnotes(1)) texts.push_back(ref.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "", "", "c"}));

    SyntheticDoc broken = MakeDoc({{u"A\x02\rnote\r"}}, false, 3, notes);
    test::PutU32(broken.wordDocument, test::kFibRgFcLcb + 2 * 8 + 4, 7);  // lcbPlcffndRef
    EXPECT_EQ(readError(broken), "the footnote reference table is damaged");
}

}  // namespace
}  // namespace tagloom::doc
