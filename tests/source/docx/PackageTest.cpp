#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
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
        EXPECT_EQ(ResolvePartName(c.source, c.target), c.expected) << c.source << " + " << c.target;
}

TEST(Package, FindsPartsThroughRelationshipsNotFixedNames) {
    DocxSpec spec;
    spec.mainPartName = "content/Main Part.xml";
    spec.body = "<w:p><w:pPr><w:pStyle w:val=\"H\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
    spec.styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"H\"><w:name w:val=\"heading 2\"/></w:style>";
    auto parts = testing::DocxParts(spec);
    // A decoy at the usual place must not be read.
    parts.push_back(
        {"word/document.xml",
         testing::Wrap("document", "<w:body>" + std::string(kParagraph) + "</w:body>")});
    // Relationship targets are percent-encoded; part names match without regard to case.
    for (Part& part : parts) {
        if (part.name == "_rels/.rels") {
            const std::string from = "Target=\"content/Main Part.xml\"";
            part.content.replace(part.content.find(from), from.size(),
                                 "Target=\"/CONTENT/Main%20Part.xml\"");
        }
    }
    const auto document = ReadDocxDocument(testing::ZipParts(parts), "t.docx");
    ASSERT_EQ(document->paragraphCount(), 1);
    EXPECT_EQ(document->paragraphText(1), "x");
    EXPECT_EQ(document->paragraphStyle(1), "Heading 2");
}

TEST(Package, StrictNamespacesUnderAnyPrefix) {
    // ISO/IEC 29500 Strict URIs, the main part under a default namespace, the styles part
    // under an unusual prefix.
    const std::string rel = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    const std::string word = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    const auto bytes = testing::ZipParts({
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
    const auto document = ReadDocxDocument(bytes, "strict.docx");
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
    auto parts = testing::DocxParts(spec);
    for (Part& part : parts) {
        if (part.name == name) part.content = content;
    }
    return testing::ZipParts(parts);
}

std::vector<BadInput> badInputs() {
    DocxSpec spec;
    spec.body = kParagraph;
    spec.styles = "<w:style w:type=\"paragraph\" w:styleId=\"a\"/>";
    const std::vector<std::uint8_t> good = testing::MakeDocx(spec);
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
    flipped[flipped.size() - 30] ^= 0xFF;  // in the last name of the central directory
    out.push_back({"damaged name in the directory", flipped, "word/document.xml is missing"});
    std::vector<std::uint8_t> cut = good;
    cut[cut.size() - 22 + 10] ^= 0x01;  // the end record's count of entries
    out.push_back({"damaged end of the directory", cut, "ZIP package"});
    out.push_back({"no package relationships", testing::ZipParts({{"word/document.xml", "<x/>"}}),
                   "names no main document"});
    out.push_back({"no officeDocument relationship",
                   withPart(spec, "_rels/.rels",
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "relationships\"><Relationship Id=\"a\" Type=\"http://x/core\" "
                            "Target=\"word/document.xml\"/></Relationships>"),
                   "names no main document"});
    // A NUL decoded from the name must not cut the message short.
    out.push_back({"main part name with %00",
                   withPart(spec, "_rels/.rels",
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "relationships\"><Relationship Id=\"a\" Type=\"http://schemas."
                            "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                            "Target=\"word/docu%00ment.xml\"/></Relationships>"),
                   "ment.xml is missing"});
    {
        auto parts = testing::DocxParts(spec);
        std::erase_if(parts, [](const Part& p) { return p.name == "word/document.xml"; });
        out.push_back({"main part missing", testing::ZipParts(parts),
                       "main document part word/document.xml is missing"});
    }
    if (zip_compression_method_supported(ZIP_CM_BZIP2, 1)) {
        auto parts = testing::DocxParts(spec);
        parts.back().method = ZIP_CM_BZIP2;
        out.push_back({"bzip2", testing::ZipParts(parts),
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
             withPart(spec, "word/document.xml", testing::Wrap("document", "<w:body>" + deep)),
             "not well-formed XML"});
        for (int i = 0; i < 5000; ++i) deep += "</w:sdtContent></w:sdt>";
        out.push_back({"deep nesting, well-formed",
                       withPart(spec, "word/document.xml",
                                testing::Wrap("document", "<w:body>" + deep + "</w:body>")),
                       "nests elements deeper than"});
    }
    return out;
}

TEST(Package, BadInputEndsInAClearError) {
    for (BadInput& bad : badInputs()) {
        try {
            ReadDocxDocument(std::move(bad.bytes), "bad.docx");
            ADD_FAILURE() << bad.what << ": no error";
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), "bad.docx") << bad.what;
            EXPECT_NE(e.reason().find(bad.reason), std::string::npos)
                << bad.what << ": " << e.reason();
            // The message shows control bytes escaped, whatever the file held.
            const std::string message = e.what();
            EXPECT_NE(message.find(bad.reason), std::string::npos) << bad.what << ": " << message;
            EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) {
                return c >= 0 && c < 0x20;
            })) << bad.what;
        }
    }
}

TEST(Package, DtdAndEntitiesAreNotProcessed) {
    DocxSpec spec;
    auto parts = testing::DocxParts(spec);
    parts.back().content =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
        "<!ENTITY y \"expanded\">]><w:document " +
        std::string(testing::kNamespaces) +
        "><w:body><w:p><w:r><w:t>a&x;&y;&amp;&#x42;</w:t></w:r></w:p></w:body></w:document>";
    const auto document = ReadDocxDocument(testing::ZipParts(parts), "t.docx");
    EXPECT_EQ(document->paragraphText(1), "a&x;&y;&B");
}

std::string bigParagraphs(std::size_t bytes) {
    std::string body;
    while (body.size() < bytes)
        body += "<w:p><w:r><w:t>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</w:t></w:r></w:p>";
    return body;
}

// The offset of the first record with this signature that names the part, in a package
// ZipParts made (no comments, no extra fields).
std::size_t recordOf(const std::vector<std::uint8_t>& zip, std::uint32_t signature,
                     const std::string& name) {
    const std::size_t nameOffset = signature == 0x04034B50 ? 30 : 46;
    for (std::size_t i = 0; i + nameOffset + name.size() <= zip.size(); ++i) {
        const std::uint32_t found =
            zip[i] | (zip[i + 1] << 8) | (zip[i + 2] << 16) | (std::uint32_t{zip[i + 3]} << 24);
        if (found == signature &&
            std::equal(name.begin(), name.end(), zip.begin() + std::ptrdiff_t(i + nameOffset)))
            return i;
    }
    throw std::runtime_error("no record for " + name);
}

void put32(std::vector<std::uint8_t>& zip, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(Package, OpensLenientlyAndChecksEveryPartRead) {
    DocxSpec spec;
    spec.body = kParagraph;
    const std::vector<std::uint8_t> good = testing::MakeDocx(spec);
    const std::string main = "word/document.xml";
    const std::size_t local = recordOf(good, 0x04034B50, main);
    const std::size_t central = recordOf(good, 0x02014B50, main);

    // Local headers that differ from the directory in what reading does not need.
    std::vector<std::uint8_t> relaxed = good;
    put32(relaxed, local + 10, 0x21212121);  // another modification time
    put32(relaxed, local + 14, 0);           // CRC-32 and sizes left for a data descriptor
    put32(relaxed, local + 18, 0);
    put32(relaxed, local + 22, 0);
    const auto document = ReadDocxDocument(relaxed, "relaxed.docx");
    EXPECT_EQ(document->paragraphText(1), "Hello");

    const auto reasonFor = [](std::vector<std::uint8_t> bytes) {
        try {
            ReadDocxDocument(std::move(bytes), "bad.docx");
        } catch (const SourceError& e) {
            return e.reason();
        }
        return std::string("no error");
    };
    std::vector<std::uint8_t> wrongCrc = good;
    wrongCrc[central + 16] ^= 0x55;
    EXPECT_THAT(reasonFor(wrongCrc), ::testing::HasSubstr("part word/document.xml is damaged"));

    const std::uint32_t size = good[central + 24] | (good[central + 25] << 8) |
                               (good[central + 26] << 16) |
                               (std::uint32_t{good[central + 27]} << 24);
    std::vector<std::uint8_t> longer = good;
    put32(longer, central + 24, size + 10);
    EXPECT_THAT(reasonFor(longer), ::testing::HasSubstr("shorter than the ZIP directory says"));
    std::vector<std::uint8_t> shorter = good;
    put32(shorter, central + 24, size - 10);
    EXPECT_THAT(reasonFor(shorter),
                ::testing::HasSubstr("inflates to more than the ZIP directory says"));
    // Deflated data that is no deflate stream: its first block of the reserved type.
    std::vector<std::uint8_t> broken = good;
    const std::size_t data = local + 30 + (good[local + 26] | (good[local + 27] << 8)) +
                             (good[local + 28] | (good[local + 29] << 8));
    broken[data] = 0xFF;
    EXPECT_THAT(reasonFor(broken), ::testing::HasSubstr("part word/document.xml is damaged"));
}

TEST(Package, OnlyTheTotalInflatedSizeIsCapped) {
    DocxSpec spec;
    spec.body = bigParagraphs(600 << 10);
    spec.styles = "<w:style w:type=\"paragraph\" w:styleId=\"s\">" + std::string(300 << 10, ' ') +
                  "</w:style>";
    auto parts = testing::DocxParts(spec);
    for (Part& part : parts) part.compressionLevel = 9;
    const auto bytes = testing::ZipParts(parts);

    const struct {
        std::uint64_t limit;
        const char* reason;  // empty: opens
    } cases[] = {
        {512 << 10, "part word/document.xml inflates to"},
        {800 << 10, "the parts read inflate to more than 800 KiB together"},
        {2 << 20, ""},
    };
    for (const auto& c : cases) {
        try {
            ReadDocxDocument(bytes, "bomb.docx", PackageLimits{c.limit});
            EXPECT_STREQ(c.reason, "") << c.limit;
        } catch (const SourceError& e) {
            EXPECT_THAT(e.reason(), ::testing::HasSubstr(c.reason)) << c.limit;
            EXPECT_NE(*c.reason, 0) << e.reason();
        }
    }
}

TEST(Package, AHighlyCompressedDocumentOpens) {
    // 64 MiB of blanks deflate about 1000 to 1, and are still a valid document.
    DocxSpec spec;
    spec.body = kParagraph;
    auto parts = testing::DocxParts(spec);
    std::string& main = parts.back().content;
    main.insert(main.find("<w:body>"), std::string(64u << 20, ' '));
    parts.back().compressionLevel = 9;
    const auto document = ReadDocxDocument(testing::ZipParts(parts), "repetitive.docx");
    EXPECT_EQ(document->paragraphText(1), "Hello");
}

}  // namespace
}  // namespace tagloom::docx
