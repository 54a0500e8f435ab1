// Real files: fixtures written by LibreOffice and python-docx (tests/fixtures/docx, made by
// make_fixtures.sh) against their golden dumps, and the shared corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/docx/DocxReader.h"

namespace tagloom::docx {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each fixture's dump is kept beside it as <name>.dump; TAGLOOM_ACCEPT=1 rewrites them.
TEST(DocxFiles, FixturesMatchTheirGoldenDumps) {
    const fs::path folder = fs::path(TAGLOOM_FIXTURES) / "docx";
    for (const char* name : {"libreoffice-features", "python-docx-styles"}) {
        const fs::path docx = folder / (std::string(name) + ".docx");
        const fs::path golden = folder / (std::string(name) + ".dump");
        const std::string dump = DumpDocument(*ReadDocxDocument(readFile(docx), docx.string()));
        if (std::getenv("TAGLOOM_ACCEPT")) std::ofstream(golden, std::ios::binary) << dump;
        std::ifstream in(golden, std::ios::binary);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(dump, expected.str()) << name;
    }
}

TEST(DocxFiles, EveryCorpusFileOpensOrFailsClearly) {
    const fs::path folder = fs::path(TAGLOOM_CORPUS) / "docx";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    int opened = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        try {
            const auto document = ReadDocxDocument(readFile(entry.path()), path);
            EXPECT_GT(document->paragraphCount(), 0) << path;
            DumpDocument(*document);
            ++opened;
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_FALSE(e.reason().empty()) << path;
            const std::string file = entry.path().filename().string();
            // The three files that cannot open, for their known reasons.
            EXPECT_TRUE(file == "bug53475-password-is-pass.docx" || file == "truncated62886.docx" ||
                        file == "stress025.docx")
                << e.what();
        }
    }
    EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace tagloom::docx
