#include <gtest/gtest.h>

#include <string>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/docx/DocxReader.h"
#include "support/DocxBuilder.h"

namespace tagloom::docx {
namespace {

using testing::DocxSpec;
using testing::Part;

const char* const kParagraph = "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>";

TEST(ResolvePartName, FollowsRelativeReferences) {
    const struct {
        const char* source;
        const char* target;
        const char* expected;
    } cases[] = {
        {"", "word/document.xml", "word/document.xml"},
        {"", "/word/document.xml", "word/document.xml"},
        {"word/document.xml", "styles.xml", "word/styles.xml"},
        {"word/document.xml", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word/document.xml", "/word/media/a.png", "word/media/a.png"},
        {"word/document.xml", "./sub/../x.xml", "word/x.xml"},
        {"word/document.xml", "../../../x.xml", "x.xml"},
        {"word/document.xml", "my%20styles.xml", "word/my styles.xml"},
        {"word/document.xml", "sub\\n.xml", "word/sub/n.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolvePartName(c.source, c.target), c.expected) << c.source << " + " << c.target;
}

TEST(Package, FindsPartsThroughRelationshipsNotFixedNames) {
    DocxSpec spec;
    spec.mainPartName = "content/Main Part.xml";
    spec.body = "<w:p><w:pPr><w:pStyle w:val=\"H\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
    spec.styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"H\"><w:name w:val=\"heading 2\"/></w:style>";
    auto parts = testing::docxParts(spec);
    // A decoy at the usual place must not be read.
    parts.push_back(
        {"word/document.xml",
         testing::wrap("document", "<w:body>" + std::string(kParagraph) + "</w:body>")});
    // Relationship targets are percent-encoded; part names match without regard to case.
    for (Part& part : parts) {
        if (part.name == "_rels/.rels") {
            const std::string from = "Target=\"content/Main Part.xml\"";
            part.content.replace(part.content.find(from), from.size(),
                                 "Target=\"/CONTENT/Main%20Part.xml\"");
        }
    }
    const auto document = readDocxDocument(testing::zipParts(parts), "t.docx");
    ASSERT_EQ(document->paragraphCount(), 1);
    EXPECT_EQ(document->paragraphText(1), "x");
    EXPECT_EQ(document->paragraphStyle(1), "Heading 2");
}

TEST(Package, StrictNamespacesUnderAnyPrefix) {
    // ISO/IEC 29500 Strict URIs, the main part under a default namespace, the styles part
    // under an unusual prefix.
    const std::string rel = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    const std::string word = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    const auto bytes = testing::zipParts({
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"a\" Type=\"" +
             rel + "officeDocument\" Target=\"doc/main.xml\"/></Relationships>"},
        {"doc/_rels/main.xml.rels", "<Relationships><Relationship Id=\"s\" Type=\"" + rel +
                                        "styles\" Target=\"s.xml\"/></Relationships>"},
        {"doc/s.xml", "<x:styles xmlns:x=\"" + word +
                          "\"><x:style x:type=\"paragraph\" x:styleId=\"H\">"
                          "<x:name x:val=\"heading 3\"/><x:rPr><x:b "
                          "x:val=\"true\"/></x:rPr></x:style></x:styles>"},
        {"doc/main.xml", "<document xmlns=\"" + word +
                             "\" xmlns:w=\"urn:not-word\"><body><p><pPr><pStyle val=\"H\"/></pPr>"
                             "<r><t>strict</t><w:t>foreign</w:t></r></p></body></document>"},
    });
    const auto document = readDocxDocument(bytes, "strict.docx");
    ASSERT_EQ(document->paragraphCount(), 1);
    EXPECT_EQ(document->paragraphText(1), "strict");
    EXPECT_EQ(document->paragraphStyle(1), "Heading 3");
    EXPECT_TRUE(document->formatRuns(1)[0].format.bold);
}

// Each bad input ends in a SourceError naming the file and saying what is wrong.
struct BadInput {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;  // a piece of the expected reason
};

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> withPart(const DocxSpec& spec, const std::string& name,
                                   const std::string& content) {
    auto parts = testing::docxParts(spec);
    for (Part& part : parts) {
        if (part.name == name) part.content = content;
    }
    return testing::zipParts(parts);
}

std::vector<BadInput> badInputs() {
    DocxSpec spec;
    spec.body = kParagraph;
    spec.styles = "<w:style w:type=\"paragraph\" w:styleId=\"a\"/>";
    const std::vector<std::uint8_t> good = testing::makeDocx(spec);
    std::vector<BadInput> out;
    out.push_back({"empty", {}, "not a ZIP package"});
    out.push_back(
        {"text", bytesOf("Hello, this is plain text and no package at all."), "not a ZIP package"});
    out.push_back({"ole2",
                   {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0},
                   "OLE2 compound file"});
    out.push_back({"truncated",
                   std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
                   "damaged or truncated ZIP"});
    std::vector<std::uint8_t> flipped = good;
    flipped[flipped.size() - 30] ^= 0xFF;  // inside the end of central directory record
    out.push_back({"damaged directory", flipped, "ZIP"});
    out.push_back({"no package relationships", testing::zipParts({{"word/document.xml", "<x/>"}}),
                   "names no main document"});
    out.push_back({"no officeDocument relationship",
                   withPart(spec, "_rels/.rels",
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "relationships\"><Relationship Id=\"a\" Type=\"http://x/core\" "
                            "Target=\"word/document.xml\"/></Relationships>"),
                   "names no main document"});
    {
        auto parts = testing::docxParts(spec);
        std::erase_if(parts, [](const Part& p) { return p.name == "word/document.xml"; });
        out.push_back({"main part missing", testing::zipParts(parts),
                       "main document part word/document.xml is missing"});
    }
    if (zip_compression_method_supported(ZIP_CM_BZIP2, 1)) {
        auto parts = testing::docxParts(spec);
        parts.back().method = ZIP_CM_BZIP2;
        out.push_back({"bzip2", testing::zipParts(parts),
                       "part word/document.xml uses ZIP compression method 12"});
    }
    out.push_back(
        {"malformed main part",
         withPart(spec, "word/document.xml", "<w:document><w:body></w:document>"),
         "part word/document.xml is not well-formed XML: Start-end tags mismatch at offset 22"});
    out.push_back({"malformed styles", withPart(spec, "word/styles.xml", "<w:styles"),
                   "part word/styles.xml is not well-formed XML"});
    out.push_back({"malformed relationships", withPart(spec, "word/_rels/document.xml.rels", "<<"),
                   "part word/_rels/document.xml.rels is not well-formed XML"});
    out.push_back({"main part of another kind",
                   withPart(spec, "word/document.xml", "<workbook xmlns=\"http://x\"/>"),
                   "is no WordprocessingML document"});
    {
        std::string deep;
        for (int i = 0; i < 5000; ++i) deep += "<w:sdt><w:sdtContent>";
        out.push_back(
            {"deep nesting",
             withPart(spec, "word/document.xml", testing::wrap("document", "<w:body>" + deep)),
             "not well-formed XML"});
        for (int i = 0; i < 5000; ++i) deep += "</w:sdtContent></w:sdt>";
        out.push_back({"deep nesting, well-formed",
                       withPart(spec, "word/document.xml",
                                testing::wrap("document", "<w:body>" + deep + "</w:body>")),
                       "nests elements deeper than"});
    }
    return out;
}

TEST(Package, BadInputEndsInAClearError) {
    for (BadInput& bad : badInputs()) {
        try {
            readDocxDocument(std::move(bad.bytes), "bad.docx");
            ADD_FAILURE() << bad.what << ": no error";
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), "bad.docx") << bad.what;
            EXPECT_NE(e.reason().find(bad.reason), std::string::npos)
                << bad.what << ": " << e.reason();
        }
    }
}

TEST(Package, DtdAndEntitiesAreNotProcessed) {
    DocxSpec spec;
    auto parts = testing::docxParts(spec);
    parts.back().content =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
        "<!ENTITY y \"expanded\">]><w:document " +
        std::string(testing::kNamespaces) +
        "><w:body><w:p><w:r><w:t>a&x;&y;&amp;&#x42;</w:t></w:r></w:p></w:body></w:document>";
    const auto document = readDocxDocument(testing::zipParts(parts), "t.docx");
    EXPECT_EQ(document->paragraphText(1), "a&x;&y;&B");
}

std::string bigParagraphs(std::size_t bytes) {
    std::string body;
    while (body.size() < bytes)
        body += "<w:p><w:r><w:t>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</w:t></w:r></w:p>";
    return body;
}

TEST(Package, InflatingIsCapped) {
    DocxSpec spec;
    spec.body = bigParagraphs(600 << 10);
    spec.styles = "<w:style w:type=\"paragraph\" w:styleId=\"s\">" + std::string(300 << 10, ' ') +
                  "</w:style>";
    auto parts = testing::docxParts(spec);
    for (Part& part : parts) part.compressionLevel = 9;
    const auto bytes = testing::zipParts(parts);

    const struct {
        const char* what;
        PackageLimits limits;
        const char* reason;
    } cases[] = {
        {"one part",
         {512 << 10, 8 << 20, 100000, 0},
         "part word/document.xml inflates to more than 512 KiB"},
        {"all parts", {8 << 20, 800 << 10, 100000, 0}, "the parts read inflate to more than"},
        {"ratio",
         {8 << 20, 8 << 20, 50, 64 << 10},
         "inflates more than 50 times its compressed size"},
    };
    for (const auto& c : cases) {
        try {
            readDocxDocument(bytes, "bomb.docx", c.limits);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SourceError& e) {
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.reason();
        }
    }
    EXPECT_NO_THROW(readDocxDocument(bytes, "fine.docx"));
}

TEST(Package, DefaultLimitsStopAHighlyCompressedPart) {
    // 64 MiB of blanks deflate about 1000 to 1: far above the default ratio cap.
    DocxSpec spec;
    spec.body = kParagraph;
    auto parts = testing::docxParts(spec);
    std::string& main = parts.back().content;
    main.insert(main.find("<w:body>"), std::string(64u << 20, ' '));
    parts.back().compressionLevel = 9;
    try {
        readDocxDocument(testing::zipParts(parts), "bomb.docx");
        ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
        EXPECT_NE(e.reason().find("decompression bomb"), std::string::npos) << e.reason();
    }
}

}  // namespace
}  // namespace tagloom::docx
