#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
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

// Large parts are cut on a thread of their own while the batches before are read: the caller
// still gets every batch in document order, an error of the cutting after all batches before
// it, and its own error ends the reading.
TEST(XmlBatches, BatchesComeInOrderAndErrorsInTheirPlace) {
    std::string body;
    for (int i = 0; i < 300; ++i) body += "<w:p>" + std::to_string(i) + "</w:p>";
    const auto readAll = [](std::string xml, int throwAt, std::vector<std::string>& seen) {
        std::vector<char> bytes(xml.begin(), xml.end());
        try {
            ReadInBatches(
                BatchedPart{&bytes, "word/document.xml", "t.docx", 1},
                [](pugi::xml_node) { return std::string("w:body"); },
                [&](pugi::xml_node fragment) {
                    if (static_cast<int>(seen.size()) == throwAt) throw std::runtime_error("mine");
                    seen.push_back(fragment.first_child().child_value());
                });
        } catch (const SourceError& e) {
            return e.reason();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) expected.push_back(std::to_string(i));

    std::vector<std::string> seen;
    EXPECT_EQ(readAll("<w:document><w:body>" + body + "</w:body></w:document>", -1, seen),
              "no error");
    EXPECT_EQ(seen, expected);

    seen.clear();
    const std::string broken =
        "<w:document><w:body>" + body + "<w:p a></w:p></w:body></w:document>";
    EXPECT_THAT(readAll(broken, -1, seen), ::testing::HasSubstr("Error parsing element attribute"));
    EXPECT_EQ(seen, expected);

    seen.clear();
    EXPECT_EQ(readAll(broken, 7, seen), "mine");
    EXPECT_EQ(seen, std::vector<std::string>(expected.begin(), expected.begin() + 7));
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
