// Whole .doc files: golden dumps of the fixtures, damaged files, and the shared corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/doc/DocReader.h"
#include "source/doc/Fib.h"
#include "source/ole/CompoundFile.h"

namespace tagloom::doc {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TAGLOOM_FIXTURES) / "doc";

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::unique_ptr<StoredDocument> readFile(const fs::path& path) {
    const ole::CompoundFile file(readBytes(path), path.filename().string());
    return ReadDocDocument(file, path.filename().string());
}

std::string errorOf(const fs::path& path) {
    try {
        readFile(path);
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file(), path.filename().string());
        return e.reason();
    }
    return "(opens)";
}

// Golden dumps: NAME.doc beside NAME.expected. TAGLOOM_ACCEPT=1 rewrites the expected files,
// to be reviewed in the diff.
TEST(Golden, FixturesDumpAsExpected) {
    const char* fixtures[] = {"text-and-formats", "fields", "notes", "tables", "lists"};
    const bool accept = std::getenv("TAGLOOM_ACCEPT") != nullptr;
    for (const char* name : fixtures) {
        const fs::path doc = kFixtures / (std::string(name) + ".doc");
        const fs::path expected = kFixtures / (std::string(name) + ".expected");
        const std::string dump = DumpDocument(*readFile(doc));
        if (accept) {
            std::ofstream(expected, std::ios::binary) << dump;
            continue;
        }
        EXPECT_EQ(dump, readText(expected)) << name;
    }
}

TEST(Golden, DamagedFilesNameTheProblem) {
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"broken-encrypted.doc", "is password-protected"},
        {"broken-word95.doc",
         "the file information block gives an unknown Word version (nFib 104)"},
        {"broken-no-word-stream.doc", "the file holds no WordDocument stream"},
        {"broken-no-table-stream.doc",
         "the table stream 1Table named by the file information block is missing"},
        {"broken-clx-outside.doc", "the piece table (CLX) lies outside the table stream"},
        {"broken-piece-outside.doc", "a piece of text lies outside the WordDocument stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(kFixtures / c.file), c.reason) << c.file;
}

// Every cut of the two streams, and bytes flipped all over them: a document or a SourceError,
// never a crash (the sanitizer build watches the reads).
TEST(Golden, TruncatedAndFlippedStreamsFailCleanly) {
    const ole::CompoundFile file(readBytes(kFixtures / "notes.doc"), "notes.doc");
    const std::vector<std::uint8_t> wordDocument = file.readStream("WordDocument");
    const std::vector<std::uint8_t> table =
        file.readStream(ReadFib(wordDocument, "notes.doc").tableStreamName());
    const auto attempt = [](std::span<const std::uint8_t> wd, std::span<const std::uint8_t> t) {
        try {
            ReadDocStreams(wd, t, "notes.doc");
        } catch (const SourceError&) {
        }
    };
    for (std::size_t cut = 0; cut < wordDocument.size(); cut += 97)
        attempt(std::span(wordDocument).first(cut), table);
    for (std::size_t cut = 0; cut < table.size(); cut += 13)
        attempt(wordDocument, std::span(table).first(cut));
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> wd = wordDocument, t = table;
        for (int flips = 0; flips < 8; ++flips) {
            seed = seed * 1103515245u + 12345u;
            auto& target = (seed >> 16) % 3 == 0 ? wd : t;
            seed = seed * 1103515245u + 12345u;
            target[(seed >> 8) % target.size()] ^= static_cast<std::uint8_t>(1u << (seed % 8));
        }
        attempt(wd, t);
    }
}

// The shared corpus of real documents: each opens or fails with a SourceError.
TEST(Corpus, EveryFileOpensOrFailsWithAReason) {
    const fs::path corpus = fs::path(TAGLOOM_CORPUS) / "doc";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".doc") continue;
        const std::vector<std::uint8_t> bytes = readBytes(entry.path());
        if (!ole::CompoundFile::hasSignature(bytes)) continue;  // the opener's business
        try {
            const auto doc = readFile(entry.path());
            EXPECT_GE(doc->paragraphCount(), 1) << entry.path();
            ++opened;
        } catch (const SourceError& e) {
            EXPECT_FALSE(e.reason().empty()) << entry.path();
        }
    }
    EXPECT_GT(opened, 0);
}

TEST(Corpus, KnownFacts) {
    const fs::path corpus = fs::path(TAGLOOM_CORPUS) / "doc";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    EXPECT_EQ(errorOf(corpus / "PasswordProtected.doc"), "is password-protected");
    EXPECT_EQ(errorOf(corpus / "password_tika_binaryrc4.doc"), "is password-protected");

    const auto link = readFile(corpus / "testWORD_closingSmartQInHyperLink.doc");
    ASSERT_EQ(link->hyperlinks(1).size(), 1u);
    EXPECT_EQ(link->hyperlinks(1)[0].address, "https://issues.apache.org/jira/browse/TIKA-1512");

    const auto notes = readFile(corpus / "footnote.doc");
    ASSERT_EQ(notes->footnotes(1).size(), 2u);
    EXPECT_EQ(notes->footnotes(1)[0].text, "TestFootnote");
    EXPECT_EQ(notes->footnotes(1)[1].text, "TestEndnote");

    // A list reference to a missing list table: not in a list, not a failure.
    const auto noListTable = readFile(corpus / "ListEntryNoListTable.doc");
    for (std::int64_t i = 1; i <= noListTable->paragraphCount(); ++i)
        EXPECT_EQ(noListTable->listInfo(i).kind, ListKind::None) << i;
    EXPECT_GT(readFile(corpus / "Fuzzed.doc")->paragraphCount(), 100);  // damaged list table

    const auto phonetic = readFile(corpus / "testWORD_phonetic.doc");
    EXPECT_EQ(phonetic->paragraphText(1), "\u6771\u4EAC");  // the base of a phonetic guide

    const auto table = readFile(corpus / "simple-table.doc");
    ASSERT_EQ(table->paragraphCount(), 8);
    EXPECT_EQ(table->paragraphText(2), "Cell 1,1");
    EXPECT_EQ(table->paragraphText(7), "Cell 2,3");
}

}  // namespace
}  // namespace tagloom::doc
