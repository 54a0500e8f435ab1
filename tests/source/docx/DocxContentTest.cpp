// What the reader makes of the body: text, containers, revisions, fields, notes and links.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "source/DocumentDump.h"
#include "source/docx/DocxReader.h"
#include "support/DocxBuilder.h"

namespace tagloom::docx {
namespace {

using testing::DocxSpec;

// Every test reads through this helper, building the package with MakeDocx and always passing the
// same file name "t.docx".
std::unique_ptr<StoredDocument> read(const DocxSpec& spec) {
    return ReadDocxDocument(testing::MakeDocx(spec), "t.docx");
}

// The paragraph texts, joined by " | ", control characters written as \xNN.
std::string texts(const std::string& body) {
    // Only the body is set, so every other part of the package keeps the DocxSpec defaults.
    DocxSpec spec;
    spec.body = body;
    const auto document = read(spec);
    std::string out;
    // Paragraphs are numbered from 1 up to and including paragraphCount(), so an empty body gives
    // an empty string.
    for (std::int64_t i = 1; i <= document->paragraphCount(); ++i) {
        if (i > 1) out += " | ";
        // Each byte is read as unsigned char, so the bytes of multi-byte UTF-8 characters (all
        // 0x80 or above) never fall under 32 and pass through unchanged; only ASCII control bytes
        // are escaped.
        for (const unsigned char c : document->paragraphText(i)) {
            if (c < 32) {
                char buffer[8];
                // "%02x" always writes two lowercase hex digits, so a tab (9) becomes \x09 and 31
                // becomes \x1f; the four characters plus the terminating NUL fit in the 8-byte
                // buffer.
                std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
                out += buffer;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out;
}

std::string p(const std::string& content) {
    // Builds a paragraph around already-built markup; the helpers nest, as in p(r(t("a"))).
    return "<w:p>" + content + "</w:p>";
}
std::string r(const std::string& content) {
    return "<w:r>" + content + "</w:r>";
}
std::string t(const std::string& text) {
    // xml:space="preserve" keeps leading and trailing blanks of the test text.
    return "<w:t xml:space=\"preserve\">" + text + "</w:t>";
}
std::string fieldRuns(const std::string& instr, const std::string& result) {
    // A complete complex field: begin, one instruction run, separate, then the caller's result and
    // end; result must already be run markup, and "" gives a field with no result.
    return r("<w:fldChar w:fldCharType=\"begin\"/>") +
           r("<w:instrText>" + instr + "</w:instrText>") +
           r("<w:fldChar w:fldCharType=\"separate\"/>") + result +
           r("<w:fldChar w:fldCharType=\"end\"/>");
}

// In these cases a line break and a carriage return give \x0b, page and column breaks \x0c, w:tab
// and w:ptab \x09, a soft hyphen \x1f and a non-breaking hyphen U+2011. CR, LF and \x01 inside w:t
// each become a blank, while a tab stays \x09. Inline drawings, w:pict and w:object each give
// \x01, a floating drawing or absolutely positioned shape gives nothing, and an AlternateContent
// gives one \x01 for its Choice and Fallback together.
TEST(DocxContent, Text) {
    // Inserted and moved-to text is kept, while deleted and moved-from text is dropped. A deleted
    // paragraph mark makes "one " and "two" one paragraph. Containers (sdt, smartTag, customXml)
    // are read through to their content, and nested table cells come in reading order. A field
    // shows only its result, so XE and IF with empty results add nothing.
    const struct {
        // Names the case in the failure message.
        const char* what;
        std::string body;
        // Expected output of texts(), using its \xNN escapes for control characters.
        std::string expected;
    } cases[] = {
        {"characters of a run",
         p(r(t("a") + "<w:br/>" + t("b") + "<w:br w:type=\"page\"/>" + t("c") +
             "<w:br w:type=\"column\"/><w:cr/><w:tab/><w:ptab "
             "w:alignment=\"right\"/><w:softHyphen/>"
             "<w:noBreakHyphen/><w:sym w:font=\"Wingdings\" w:char=\"F0B7\"/><w:sym "
             "w:char=\"03A9\"/>")),
         "a\\x0bb\\x0cc\\x0c\\x0b\\x09\\x09\\x1f\u2011\U0001F550\u03A9"},
        {"symbol fonts show their glyphs",
         p(r("<w:sym w:font=\"Symbol\" w:char=\"F0B0\"/><w:sym w:font=\"Symbol\" w:char=\"61\"/>") +
           r("<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr>" + t("abg\uF0B1")) +
           r("<w:rPr><w:rFonts w:ascii=\"Wingdings\"/></w:rPr>" + t("\uF0FC")) + r(t("a"))),
         "\u00B0\u03B1\u03B1\u03B2\u03B3\u00B1\u2714a"},
        {"blanks kept", p(r(t(" a ") + "<w:t> </w:t>")), " a  "},
        {"control characters in text", p(r("<w:t>a&#13;&#10;b&#1;c\t</w:t>")), "a  b c\\x09"},
        {"objects", p(r("<w:drawing><wp:inline/></w:drawing><w:pict/><w:object/>")),
         "\\x01\\x01\\x01"},
        {"floating drawings stand outside the text",
         p(r(t("a") +
             "<w:drawing><wp:anchor/></w:drawing><w:pict><v:shape "
             "style=\"position:absolute;left:0\"/></w:pict>" +
             "<w:pict><v:shape style=\"width:10pt\"/></w:pict>")),
         "a\\x01"},
        {"alternate content gives one object",
         p(r("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>"
             "<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent>")),
         "\\x01"},
        {"text boxes are no paragraphs",
         p(r(t("a")) +
           r("<w:pict><v:shape style=\"position:absolute\"><v:textbox><w:txbxContent>" +
             p(r(t("inside"))) + "</w:txbxContent></v:textbox></v:shape></w:pict>") +
           r(t("b"))),
         "ab"},
        {"an inline text box gives nothing, as in the .doc format",
         p(r(t("a")) +
           r("<w:pict><v:shape style=\"width:10pt\"><v:textbox><w:txbxContent>" +
             p(r(t("inside"))) + "</w:txbxContent></v:textbox></v:shape></w:pict>") +
           r(t("b"))),
         "ab"},
        {"revisions",
         p(r(t("a")) + "<w:ins>" + r(t("b")) + "</w:ins><w:del>" + r("<w:delText>x</w:delText>") +
           "</w:del><w:moveFrom>" + r(t("y")) + "</w:moveFrom><w:moveTo>" + r(t("c")) +
           "</w:moveTo>"),
         "abc"},
        {"a deleted paragraph mark joins the paragraphs",
         "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"x\"/></w:rPr></w:pPr>" + r(t("one ")) +
             "</w:p>" + p(r(t("two"))) + p(r(t("three"))),
         "one two | three"},
        {"hidden text left out",
         p(r(t("a")) + r("<w:rPr><w:vanish/></w:rPr>" + t("hidden")) + r(t("b"))), "ab"},
        {"containers",
         "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" +
             p(r(t("a")) + "<w:sdt><w:sdtContent>" + r(t("b")) +
               "</w:sdtContent></w:sdt><w:smartTag>" + r(t("c")) + "</w:smartTag><w:customXml>" +
               r(t("d")) + "</w:customXml><w:proofErr/><w:bookmarkStart/>" + r(t("e"))) +
             "</w:sdtContent></w:sdt><w:customXml>" + p(r(t("f"))) + "</w:customXml><w:sectPr/>",
         "abcde | f"},
        {"tables, nested ones in reading order",
         p(r(t("before"))) + "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:trPr/><w:tc><w:tcPr/>" +
             p(r(t("c1"))) + "<w:tbl><w:tr><w:tc>" + p(r(t("n1"))) + "</w:tc><w:tc>" +
             p(r(t("n2"))) + "</w:tc></w:tr></w:tbl>" + p(r(t("c1b"))) +
             "</w:tc><w:sdt><w:sdtContent><w:tc>" + p(r(t("c2"))) +
             "</w:tc></w:sdtContent></w:sdt></w:tr></w:tbl>" + p(r(t("after"))),
         "before | c1 | n1 | n2 | c1b | c2 | after"},
        {"fields show their result",
         p(r(t("p.")) + fieldRuns(" PAGE ", r(t("3"))) + fieldRuns(" XE \"entry\" ", "") +
           fieldRuns(" IF ", "") + "<w:fldSimple w:instr=\" DATE \">" + r(t("today")) +
           "</w:fldSimple>"),
         "p.3today"},
        {"a field inside a field's instruction is part of it",
         p(r("<w:fldChar w:fldCharType=\"begin\"/>") + r("<w:instrText>IF </w:instrText>") +
           fieldRuns("MERGEFIELD x", r(t("inner"))) + r("<w:instrText> = 1 \"yes\"</w:instrText>") +
           r("<w:fldChar w:fldCharType=\"separate\"/>") + r(t("yes")) +
           r("<w:fldChar w:fldCharType=\"end\"/>") + r(t("!"))),
         "yes!"},
        {"math", p(r(t("x")) + "<m:oMath><m:r><m:t>a+b</m:t></m:r></m:oMath>"), "xa+b"},
        {"fields nested beyond any real document",
         [] {
             // 100 begins, then one separate and "hidden", then 100 ends. The separate belongs to
             // the innermost field, which sits inside the instructions of the 99 around it and
             // beyond 64 levels, so only "shown" after the last end is text.
             std::string runs;
             for (int i = 0; i < 100; ++i) runs += r("<w:fldChar w:fldCharType=\"begin\"/>");
             runs += r("<w:fldChar w:fldCharType=\"separate\"/>") + r(t("hidden"));
             for (int i = 0; i < 100; ++i) runs += r("<w:fldChar w:fldCharType=\"end\"/>");
             return p(runs + r(t("shown")));
         }(),
         "shown"},
        {"an empty body", "", ""},
    };
    // Each case is read on its own; on failure its what string says which one.
    for (const auto& c : cases) EXPECT_EQ(texts(c.body), c.expected) << c.what;
}

// Offsets count code points, not bytes: "ä€😀" is 2+3+4 = 9 UTF-8 bytes but 3 code points. So the
// italic x starts at 3, the note mark \x02 is at 4 and the linked ß at 5 with length 1. The total
// of 7 is the six text characters plus one for the paragraph, as in the other dumps.
TEST(DocxContent, OffsetsCountCodePoints) {
    DocxSpec spec;
    spec.body = p(r(t("ä€😀")) + r("<w:rPr><w:i/></w:rPr>" + t("x")) +
                  r("<w:footnoteReference w:id=\"1\"/>") + "<w:hyperlink w:anchor=\"b\">" +
                  r(t("ß")) + "</w:hyperlink>");
    // The note body is one paragraph "n"; the dump shows it at offset 4 as the first note.
    spec.footnotes = "<w:footnote w:id=\"1\">" + p(r(t("n"))) + "</w:footnote>";
    EXPECT_EQ(DumpDocument(*read(spec)),
              "paragraphs: 1 characters: 7\n"
              "[1] style=\"Normal\" list=0/0\n"
              "  text: ä€😀x\\x02ß\n"
              "  run 3+1 italic\n"
              "  note 4 #1: n\n"
              "  link 5+1 \"#b\": ß\n");
}

// A deleted mark on the last paragraph has no following paragraph to join, so both stay apart. The
// count is 8 = (3+1) + (3+1). The bold run 0+4 covers "two" and its mark from style T, whose
// w:name "title" is dumped as "Title".
TEST(DocxContent, ADeletedMarkOnTheLastParagraph) {
    DocxSpec spec;
    spec.styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"T\"><w:name "
        "w:val=\"title\"/><w:rPr><w:b/></w:rPr></w:style>";
    spec.body = p(r(t("one"))) +
                "<w:p><w:pPr><w:pStyle w:val=\"T\"/><w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr>" +
                r(t("two")) + "</w:p>";
    EXPECT_EQ(DumpDocument(*read(spec)),
              "paragraphs: 2 characters: 8\n"
              "[1] style=\"Normal\" list=0/0\n"
              "  text: one\n"
              "[2] style=\"Title\" list=0/0\n"
              "  text: two\n"
              "  run 0+4 bold\n");
}

// Note 2 is referenced twice in paragraph 1 and once in paragraph 2. Only the first reference
// carries its text. Each later one has empty text and repeat set, and keeps number 1. Note 3,
// first met after note 2, gets number 2.
TEST(DocxContent, ANoteReferencedAgainHasItsTextOnceAndKeepsItsNumber) {
    DocxSpec spec;
    const std::string ref = r("<w:footnoteReference w:id=\"2\"/>");
    spec.body = p(ref + ref + r("<w:footnoteReference w:id=\"3\"/>")) + p(ref);
    spec.footnotes = "<w:footnote w:id=\"2\">" + p(r(t("two"))) +
                     "</w:footnote><w:footnote w:id=\"3\">" + p(r(t("three"))) + "</w:footnote>";
    const auto document = read(spec);
    std::vector<std::tuple<std::string, std::int64_t, bool>> refs;
    // Paragraphs are visited in order, so refs lists the references in document order.
    for (std::int64_t i = 1; i <= 2; ++i) {
        for (const FootnoteRef& note : document->footnotes(i))
            refs.emplace_back(note.text, note.number, note.repeat);
    }
    EXPECT_EQ(refs, (std::vector<std::tuple<std::string, std::int64_t, bool>>{
                        {"two", 1, false}, {"", 1, true}, {"three", 2, false}, {"", 1, true}}));
}

// One link has an external target of 19 + 70000 characters. Another has a 70000-character anchor
// added to a short target. Both links are dropped while their text stays, and only "three" keeps
// its link.
TEST(DocxContent, AnOverlongAddressDropsTheLinkAndKeepsItsText) {
    DocxSpec spec;
    const std::string longTarget = "http://example.com/" + std::string(70000, 'a');
    spec.relationships =
        "<Relationship Id=\"long\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/hyperlink\" Target=\"" +
        longTarget +
        "\" TargetMode=\"External\"/>"
        "<Relationship Id=\"short\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>";
    const std::string longAnchor(70000, 'b');
    spec.body = p("<w:hyperlink r:id=\"long\">" + r(t("one")) + "</w:hyperlink>" +
                  "<w:hyperlink r:id=\"short\" w:anchor=\"" + longAnchor + "\">" + r(t("two")) +
                  "</w:hyperlink><w:hyperlink r:id=\"short\">" + r(t("three")) + "</w:hyperlink>");
    const auto document = read(spec);
    // The text of every link, dropped or not, stays in the paragraph.
    EXPECT_EQ(document->paragraphText(1), "onetwothree");
    ASSERT_EQ(document->hyperlinks(1).size(), 1u);
    EXPECT_EQ(document->hyperlinks(1)[0].displayText, "three");
    // Both drops are reported together in one warning with their count, not once per link.
    ASSERT_EQ(document->warnings().size(), 1u);
    EXPECT_NE(document->warnings()[0].find("2 links were dropped"), std::string::npos)
        << document->warnings()[0];
}

// Footnotes and endnotes are numbered apart: the endnote and the first footnote are both #1. The
// separator notes (ids -1 and 0) are never referenced. The customMarkFollows reference adds no
// \x02 of its own, and its note sits at offset 1 on the "*" that follows. The reference to
// undefined id 99 still gets #3 with empty text.
TEST(DocxContent, FootnotesAndEndnotesAreNumberedApart) {
    DocxSpec spec;
    spec.body = p(r(t("a")) + r("<w:endnoteReference w:id=\"1\"/>") + r(t("b"))) +
                p(r("<w:footnoteReference w:id=\"2\"/>") +
                  r("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"3\"/>") + r(t("*")) +
                  r("<w:footnoteReference w:id=\"99\"/>"));
    // Separator and continuation separator notes, as real files carry them; they must not show in
    // any note.
    const std::string separators = "<w:footnote w:type=\"separator\" w:id=\"-1\">" +
                                   p(r("<w:separator/>")) +
                                   "</w:footnote>"
                                   "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\">" +
                                   p(r("<w:continuationSeparator/>")) + "</w:footnote>";
    // The w:footnoteRef run is left out of the note text and the leading blank of " First " is
    // dropped. The note's two paragraphs are joined by one blank, giving "First para second para".
    spec.footnotes = separators + "<w:footnote w:id=\"2\">" +
                     p(r("<w:footnoteRef/>") + r(t(" First ")) + r(t("para"))) +
                     p(r(t("second para"))) + "</w:footnote><w:footnote w:id=\"3\">" +
                     p(r(t("starred"))) + "</w:footnote>";
    spec.endnotes =
        "<w:endnote w:id=\"1\">" + p(r("<w:endnoteRef/>") + r(t(" an endnote"))) + "</w:endnote>";
    EXPECT_EQ(DumpDocument(*read(spec)),
              "paragraphs: 2 characters: 8\n"
              "[1] style=\"Normal\" list=0/0\n"
              "  text: a\\x02b\n"
              "  endnote 1 #1: an endnote\n"
              "[2] style=\"Normal\" list=0/0\n"
              "  text: \\x02*\\x02\n"
              "  note 0 #1: First para second para\n"
              "  note 1 #2: starred\n"
              "  note 2 #3: \n");
}

// An external link's address comes from its relationship, with &amp; read as &. An anchor alone
// gives "#anchor", and both together give "target#anchor". An unknown relationship id keeps the
// text but makes no link. For HYPERLINK fields the \o tip is not part of the address, \l gives
// "#mark", and the doubled backslashes in the fldSimple quotes become single ones. The dump writes
// each single backslash as \x5c.
TEST(DocxContent, Hyperlinks) {
    DocxSpec spec;
    spec.relationships =
        "<Relationship Id=\"rL\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "hyperlink\" Target=\"http://example.com/a?b=1&amp;c=2\" TargetMode=\"External\"/>";
    // " " between links is plain text, so "int" starts at 4 and "both" right after it at 7.
    spec.body = p("<w:hyperlink r:id=\"rL\">" + r(t("ext")) + "</w:hyperlink>" + r(t(" ")) +
                  "<w:hyperlink w:anchor=\"_Toc1\">" + r(t("int")) + "</w:hyperlink>" +
                  "<w:hyperlink r:id=\"rL\" w:anchor=\"part\">" + r(t("both")) + "</w:hyperlink>" +
                  "<w:hyperlink r:id=\"rUnknown\">" + r(t("none")) + "</w:hyperlink>") +
                p(fieldRuns(" HYPERLINK \"http://x.org/\" \\o \"tip\" ",
                            r(t("fi")) + r("<w:rPr><w:b/></w:rPr>" + t("eld"))) +
                  r(t(" ")) + fieldRuns("HYPERLINK \\l \"mark\"", r(t("anchor"))) +
                  "<w:fldSimple w:instr=\" HYPERLINK &quot;C:\\\\docs\\\\a.doc&quot; \">" +
                  r(t("simple")) + "</w:fldSimple>") +
                // A link field whose result runs on into the next paragraph.
                p(r("<w:fldChar w:fldCharType=\"begin\"/>") +
                  r("<w:instrText>HYPERLINK http://y.org</w:instrText>") +
                  r("<w:fldChar w:fldCharType=\"separate\"/>") + r(t("one"))) +
                p(r(t("two")) + r("<w:fldChar w:fldCharType=\"end\"/>") + r(t(" after")));
    // 49 = (15+1) + (18+1) + (3+1) + (9+1) for the four paragraph texts and their marks. The field
    // result "fi"+"eld" makes one link 0+5 even though its runs differ in bold. A link field that
    // runs across paragraphs gives one link in each, and " after", past the end, is not linked.
    EXPECT_EQ(DumpDocument(*read(spec)),
              "paragraphs: 4 characters: 49\n"
              "[1] style=\"Normal\" list=0/0\n"
              "  text: ext intbothnone\n"
              "  link 0+3 \"http://example.com/a?b=1&c=2\": ext\n"
              "  link 4+3 \"#_Toc1\": int\n"
              "  link 7+4 \"http://example.com/a?b=1&c=2#part\": both\n"
              "[2] style=\"Normal\" list=0/0\n"
              "  text: field anchorsimple\n"
              "  run 2+3 bold\n"
              "  link 0+5 \"http://x.org/\": field\n"
              "  link 6+6 \"#mark\": anchor\n"
              "  link 12+6 \"C:\\x5cdocs\\x5ca.doc\": simple\n"
              "[3] style=\"Normal\" list=0/0\n"
              "  text: one\n"
              "  link 0+3 \"http://y.org\": one\n"
              "[4] style=\"Normal\" list=0/0\n"
              "  text: two after\n"
              "  link 0+3 \"http://y.org\": two\n");
}

TEST(DocxContent, LinksDoNotNest) {
    // Deeply nested links make one link, however deep: the work stays linear.
    std::string nested = r(t("x"));
    // Each pass wraps the whole previous link in a new one and adds a "y", so the text is "x" plus
    // 150 "y".
    for (int i = 0; i < 150; ++i)
        nested = "<w:hyperlink w:anchor=\"a\">" + nested + r(t("y")) + "</w:hyperlink>";
    std::string fields = r(t("z"));
    // Each pass makes the previous markup the result of a new HYPERLINK field, so "z" ends up
    // inside 40 field results.
    for (int i = 0; i < 40; ++i) fields = fieldRuns("HYPERLINK \\* MERGEFORMAT \"u\"", fields);
    DocxSpec spec;
    // The 40 fields sit inside a w:hyperlink that sits in an outer HYPERLINK field. Only the
    // outermost address, "outer", is kept.
    spec.body = p(nested) + p(fieldRuns("HYPERLINK \"outer\"", "<w:hyperlink w:anchor=\"in\">" +
                                                                   fields + "</w:hyperlink>"));
    const auto document = read(spec);
    ASSERT_EQ(document->hyperlinks(1).size(), 1u);
    EXPECT_EQ(document->hyperlinks(1)[0].address, "#a");
    // 151 = the "x" plus the 150 "y", all in one link.
    EXPECT_EQ(document->hyperlinks(1)[0].length, 151);
    ASSERT_EQ(document->hyperlinks(2).size(), 1u);
    EXPECT_EQ(document->hyperlinks(2)[0].address, "outer");
    EXPECT_EQ(document->hyperlinks(2)[0].displayText, "z");
}

// Everything a reader answers of a document, plain runs and positions too.
std::string everything(const StoredDocument& document) {
    // Adds each paragraph's bounds, its sameAsPrevious flag and the start+length of every format
    // run to the dump, so two readings compare on all of them.
    std::string out = DumpDocument(document);
    for (std::int64_t i = 1; i <= document.paragraphCount(); ++i) {
        const CharRange bounds = document.paragraphBounds(i);
        out += std::to_string(i) + ": " + std::to_string(bounds.start) + ".." +
               std::to_string(bounds.end) + (document.sameAsPrevious(i) ? " same" : "");
        for (const FormatRun& run : document.formatRuns(i))
            out += " " + std::to_string(run.start) + "+" + std::to_string(run.length);
        out += "\n";
    }
    return out;
}

// Paragraphs without any content in a row are read as one more of the one before; they must
// read as a paragraph with content (an empty w:pPr) would in every neighbourhood.
TEST(DocxContent, EmptyParagraphsReadAsAnyParagraph) {
    // A paragraph whose mark is deleted and which may have no runs; several of these next to empty
    // paragraphs test the joining rule.
    const std::string deletedMark =
        "<w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"x\"/></w:rPr></w:pPr>";
    // The field pieces are kept apart here, so a field can begin in one paragraph and end in
    // another, with empty paragraphs between.
    const std::string begin = r("<w:fldChar w:fldCharType=\"begin\"/>");
    const std::string separate = r("<w:fldChar w:fldCharType=\"separate\"/>");
    const std::string end = r("<w:fldChar w:fldCharType=\"end\"/>");
    // "@" is an empty paragraph.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"in a row, in a table, at the start and the end",
         "@@@" + p(r(t("a"))) + "@@<w:tbl><w:tr><w:tc>@@</w:tc><w:tc>@</w:tc></w:tr></w:tbl>@@"},
        {"after a deleted mark", p(deletedMark + r(t("one"))) + "@@@" + p(deletedMark) + "@@"},
        {"a deleted mark at the end", "@@" + p(deletedMark + r(t("last")))},
        {"across a link field's result",
         p(begin + r("<w:instrText>HYPERLINK http://y.org</w:instrText>") + separate +
           r(t("one"))) +
             "@@" + p(r(t("two")) + end) + "@@"},
        {"across a field's instruction",
         p(begin + r("<w:instrText>HYPERLINK </w:instrText>")) + "@@" +
             p(r("<w:instrText>x</w:instrText>") + separate + r(t("shown")) + end) + "@"},
        {"around styles, lists, mark formats, notes and links",
         p("<w:pPr><w:pStyle w:val=\"H\"/></w:pPr>" + r(t("h"))) + "@@" +
             p("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>") +
             "@@" + p("<w:pPr><w:rPr><w:i/></w:rPr></w:pPr>") + "@@" +
             p(r(t("n")) + r("<w:footnoteReference w:id=\"1\"/>")) + "@@" +
             p("<w:hyperlink w:anchor=\"a\">" + r(t("l")) + "</w:hyperlink>") + "@@"},
    };
    // Each "@" as an empty paragraph in one of its forms, or as one with an empty w:pPr.
    const auto expand = [](const std::string& text, bool empty) {
        // Four spellings of an empty paragraph: self-closing, self-closing with an attribute, open
        // and close, and self-closing followed by a newline.
        const char* const forms[] = {"<w:p/>", "<w:p w:rsidR=\"00AB12CD\" />", "<w:p></w:p>",
                                     "<w:p/>\n"};
        std::string out;
        for (const char ch : text) {
            if (ch != '@') {
                out += ch;
            } else {
                // The form is picked by the output length so far, not by a fixed cycle. At the
                // start, "@@@" becomes forms 0, 2 and 1, since the output is 6 and then 17
                // characters long. The other variant always writes a paragraph with an empty
                // w:pPr, which is the reading to match.
                out += empty ? forms[out.size() % 4] : "<w:p><w:pPr/></w:p>";
            }
        }
        return out;
    };
    // With this base, paragraphs without a style get list 1 and bold from the default style "N".
    // The comparison therefore also covers list info and run formats of the empty paragraphs.
    DocxSpec styled;
    styled.styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"N\"><w:name w:val=\"Body\"/>"
        "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H\"><w:name w:val=\"Head\"/></w:style>";
    styled.numbering =
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt "
        "w:val=\"decimal\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
        "w:val=\"1\"/></w:num>";
    // Every case is read once without any styles and once with the styled base.
    for (const DocxSpec& base : {DocxSpec{}, styled}) {
        for (const auto& c : cases) {
            // Both specs start from the same base, so they differ only in the body and footnotes
            // set below.
            DocxSpec empty = base, withProperties = base;
            for (const bool bare : {true, false}) {
                DocxSpec& spec = bare ? empty : withProperties;
                spec.body = expand(c.body, bare);
                // The footnote gets empty paragraphs before and after its text, so the same rule
                // is checked inside notes; only the last case references it.
                spec.footnotes =
                    expand("<w:footnote w:id=\"1\">@" + p(r(t("note"))) + "@@</w:footnote>", bare);
            }
            // On failure the message names the case and adds ", styled" for the styled base.
            EXPECT_EQ(everything(*read(empty)), everything(*read(withProperties)))
                << c.what << (base.styles.empty() ? "" : ", styled");
        }
    }
}

TEST(DocxContent, DamageReadAroundIsReported) {
    std::string deep;
    // 100 begins and 100 ends with no separator, all before the text, so nesting passes the
    // 64-level limit.
    for (int i = 0; i < 100; ++i) deep += r("<w:fldChar w:fldCharType=\"begin\"/>");
    for (int i = 0; i < 100; ++i) deep += r("<w:fldChar w:fldCharType=\"end\"/>");
    DocxSpec spec;
    // numId 7 points at a list the spec never defines, since no numbering is given here.
    spec.body = p("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"7\"/></w:numPr></w:pPr>" +
                  deep + r(t("text")));
    const auto document = read(spec);
    // Despite both faults the paragraph's text is read.
    EXPECT_EQ(document->paragraphText(1), "text");
    const std::vector<std::string> warnings(document->warnings().begin(),
                                            document->warnings().end());
    // Exactly these two warnings, in this order: the deep fields first, then the undefined list.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "fields are nested deeper than 64 levels; what the deeper ones hold is "
                            "left out",
                            "paragraphs name lists the numbering part does not define; they are "
                            "read outside any list"}));
    // The dump also writes each warning on its own line, starting with "warning: ".
    EXPECT_NE(DumpDocument(*document).find("\nwarning: fields are nested deeper"),
              std::string::npos);
}

}  // namespace
}  // namespace tagloom::docx
