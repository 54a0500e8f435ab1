#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/SourceError.h"
#include "source/docx/XmlBatches.h"

namespace tagloom::docx {
namespace {

struct Batches {
    std::string root;                               // the root's name and its first attribute
    std::vector<std::vector<std::string>> batches;  // the top-level names of each batch
};

Batches read(std::string xml, std::size_t batchBytes, std::string container = "w:body") {
    std::vector<char> bytes(xml.begin(), xml.end());
    Batches out;
    ReadInBatches(
        BatchedPart{&bytes, "word/document.xml", "t.docx", batchBytes},
        [&](pugi::xml_node root) {
            out.root = std::string(root.name()) + " " + root.first_attribute().value();
            return container;
        },
        [&](pugi::xml_node fragment) {
            std::vector<std::string> names;
            for (pugi::xml_node c = fragment.first_child(); c; c = c.next_sibling())
                names.push_back(c.name() + std::string(c.child_value()));
            out.batches.push_back(names);
        });
    return out;
}

std::string error(std::string xml) {
    try {
        read(std::move(xml), 1);
    } catch (const SourceError& e) {
        return e.reason();
    }
    return "no error";
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <w:body> -->"
    "<!DOCTYPE w:document [<!ENTITY e \"<w:p>\"> <!ATTLIST a b CDATA '>'>]>"
    "<w:document xmlns:w=\"urn:w\" a=\"x>y\">";

TEST(XmlBatches, CutsTheContainerIntoWholeElements) {
    const std::string xml =
        kHead +
        "<w:background/><w:body><w:p>1</w:p><w:p a='/>'/><!-- </w:body> --><w:tbl><w:tr><w:p>"
        "<![CDATA[</w:tbl>]]></w:p></w:tr></w:tbl><?pi </w:body>?><w:p>4</w:p></w:body>"
        "<w:body><w:p>second body: not read</w:p></w:body></w:document>";
    const Batches one = read(xml, 1);
    EXPECT_EQ(one.root, "w:document urn:w");
    EXPECT_EQ(one.batches,
              (std::vector<std::vector<std::string>>{{"w:p1"}, {"w:p"}, {"w:tbl"}, {"w:p4"}}));
    const Batches all = read(xml, 1 << 20);
    EXPECT_EQ(all.batches,
              (std::vector<std::vector<std::string>>{{"w:p1", "w:p", "w:tbl", "w:p4"}}));
    // The root's own children (the notes of a notes part).
    EXPECT_EQ(read(xml, 1, "").batches,
              (std::vector<std::vector<std::string>>{{"w:background"}, {"w:body"}, {"w:body"}}));
}

TEST(XmlBatches, APartInAnotherEncodingIsReadWhole) {
    const std::string text = "<w:document><w:body><w:p>\xfc</w:p><w:p/></w:body></w:document>";
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + text;
    EXPECT_EQ(read(xml, 1).batches,
              (std::vector<std::vector<std::string>>{{"w:p\xc3\xbc", "w:p"}}));
    std::string utf16 = "\xff\xfe";
    for (char c : text) utf16 += std::string{c, '\0'};
    EXPECT_EQ(read(utf16, 1).batches.size(), 1u);
}

TEST(XmlBatches, MalformedXmlNamesThePartAndTheOffset) {
    const struct {
        std::string xml;
        const char* reason;
    } cases[] = {
        {"", "No document element found at offset 0"},
        {"<w:document><w:body></w:document>", "Start-end tags mismatch at offset 22"},
        {"<w:document><w:body><w:p></w:body></w:document>", "Start-end tags mismatch at offset 27"},
        {"<w:document><w:body><w:p>", "Start-end tags mismatch at offset 25"},
        {"<w:document><w:body><w:p a=\"1></w:p>", "Error parsing start element tag at offset 20"},
        {"<w:document><w:body><!-- x", "Error parsing comment at offset 20"},
        // Found by pugixml inside a batch: the offset still counts from the part's start.
        {"<w:document><w:body><w:p/><w:p a></w:p></w:body></w:document>",
         "Error parsing element attribute at offset 33"},
    };
    for (const auto& c : cases) {
        const std::string reason = error(c.xml);
        EXPECT_THAT(reason, ::testing::StartsWith("part word/document.xml is not well-formed XML"))
            << c.xml;
        EXPECT_THAT(reason, ::testing::HasSubstr(c.reason)) << c.xml;
    }
}

}  // namespace
}  // namespace tagloom::docx
