/*
 * Checks that ReadDtdTagList takes element names from DTD text in file order by a plain line rule
 * rather than a DTD parse. A line holding the case-sensitive marker "<!ELEMENT" anywhere, even
 * inside a comment, gives the text between its first two spaces, or up to the line's end if only
 * one space follows. TagsLoadedMessage is checked as well.
 */
#include <gtest/gtest.h>

#include "rules/DtdImport.h"

namespace tagloom {
namespace {

using Names = std::vector<std::string>;

TEST(DtdImport, NameIsTheTextBetweenTheFirstTwoBlanks) {
    struct Case {
        const char* line;
        Names names;
    };
    // Only spaces count as blanks: one leading space makes the keyword itself the name, two make
    // the name empty, and a tab is passed over.
    const Case cases[] = {
        {"<!ELEMENT note (#PCDATA)>", {"note"}},
        {"<!ELEMENT note - - (#PCDATA)>", {"note"}},
        {"<!ELEMENT br>", {"br>"}},
        {"<!ELEMENT last", {"last"}},
        {" <!ELEMENT lead (a)>", {"<!ELEMENT"}},
        {"  <!ELEMENT two (a)>", {""}},
        {"<!ELEMENT  gap (a)>", {""}},
        {"\t<!ELEMENT tabbed (a)>", {"tabbed"}},
        {"<!-- <!ELEMENT old (a)> -->", {"<!ELEMENT"}},
        {"<!element lower (a)>", {}},
        {"<!ATTLIST note id ID #IMPLIED>", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadDtdTagList(c.line, "x.dtd"), c.names) << c.line;
}

TEST(DtdImport, ReadsEveryLineEndAndKeepsFileOrder) {
    // CR LF, LF and a lone CR all end lines, and a content model that continues on the next line
    // does not hide the element's name.
    const std::string dtd =
        "<!ELEMENT book (title, chapter+)>\r\n"
        "<!ELEMENT chapter\n  (title, para*)>\n"
        "<!ATTLIST chapter id ID #IMPLIED>\r"
        "<!ELEMENT title (#PCDATA)>\n\n"
        "<!ELEMENT para (#PCDATA)>";
    EXPECT_EQ(ReadDtdTagList(dtd, "book.dtd"), (Names{"book", "chapter", "title", "para"}));
    EXPECT_EQ(ReadDtdTagList("<!-- nothing -->\n", "none.dtd"), Names{});
}

TEST(DtdImport, Failures) {
    EXPECT_THROW(ReadDtdTagList("", "empty.dtd"), DtdImportError);
    try {
        ReadDtdTagList("<!ELEMENT a (b)>\n<!ELEMENT\tnote>\n", "tab.dtd");
        FAIL() << "no error";
    } catch (const DtdImportError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(std::string(e.what()).find("tab.dtd"), std::string::npos);
    }
    std::string many;
    for (std::size_t i = 0; i < kMaxDtdTags; ++i)
        many += "<!ELEMENT e" + std::to_string(i) + " EMPTY>\n";
    EXPECT_EQ(ReadDtdTagList(many, "full.dtd").size(), kMaxDtdTags);
    EXPECT_THROW(ReadDtdTagList(many + "<!ELEMENT over EMPTY>\n", "over.dtd"), DtdImportError);
}

TEST(DtdImport, CountMessage) {
    EXPECT_EQ(TagsLoadedMessage(12), "12 tags loaded");
    EXPECT_EQ(TagsLoadedMessage(0), "0 tags loaded");
}

}  // namespace
}  // namespace tagloom
