// The property reader on the shared corpus of real files and on damaged copies of a fixture:
// every file reads or fails with a SourceError, never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/Utf8.h"
#include "source/SourceError.h"
#include "source/doc/props/Formatting.h"
#include "support/DocText.h"

namespace tagloom::doc {
namespace {

using testing::DocText;
using testing::ReadDocText;

// The file's streams and text; std::nullopt when the reader refuses it before its properties
// (or it is a Word 6/95 file, which has a property reader of its own).
std::optional<DocText> readQuietly(const std::string& path) {
    try {
        return ReadDocText(path);
    } catch (const SourceError&) {
        return std::nullopt;
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

// Asks every paragraph mark and every character's runs, as the reader does.
void readEverything(const DocText& file, const Formatting& f) {
    std::vector<CharRun> runs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < file.text.size(); ++i) {
        if (file.text[i] != u'\r') continue;
        const ParagraphProps p = f.paragraphAt(file.fc[i]);
        EXPECT_FALSE(f.styleName(p.istd).empty());
        EXPECT_GE(p.list.level, 0);
        for (std::size_t k = start; k <= i; ++k)
            f.charRuns(file.fc[k], file.fc[k] + 1, p.istd, runs);
        start = i + 1;
    }
}

TEST(DocCorpus, EveryWord97FileReadsOrFailsCleanly) {
    const std::filesystem::path corpus = std::filesystem::path(TAGLOOM_CORPUS) / "doc";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const auto file = readQuietly(entry.path().string());
        if (!file) continue;
        SCOPED_TRACE(entry.path().filename().string());
        try {
            const Formatting f(file->fib, file->wordDocument, file->table,
                               entry.path().filename().string());
            readEverything(*file, f);
            ++read;
        } catch (const SourceError& e) {
            EXPECT_FALSE(e.reason().empty());
        }
    }
    EXPECT_GT(read, 30);
}

TEST(DocCorpus, ListsAndHeadingsOfAWordFile) {
    const auto file = readQuietly(std::string(TAGLOOM_CORPUS) + "/doc/Lists.doc");
    if (!file) GTEST_SKIP() << "Lists.doc is not in the corpus";
    const Formatting f(file->fib, file->wordDocument, file->table, "Lists.doc");
    struct Case {
        const char16_t* text;
        const char* style;
        ListInfo list;
        bool bold;
    };
    const Case cases[] = {
        {u"Heading Level 1", "Heading 1", {}, true},  // Word stores the heading's bold as 0x81
        {u"Unordered list 1", "List Paragraph", {ListKind::Bullets, 1}, false},
        {u"Ordered list 1", "List Paragraph", {ListKind::Numbered, 1}, false},
        {u"ML 2:1", "List Paragraph", {ListKind::Bullets, 2}, false},
        {u"ML 5:2", "List Paragraph", {ListKind::Bullets, 5}, false},
        {u"OL 2.2", "List Paragraph", {ListKind::Numbered, 2}, false},
    };
    for (const Case& c : cases) {
        const std::size_t at = *file->find(c.text);
        const std::size_t mark = file->text.find(u'\r', at);
        const ParagraphProps p = f.paragraphAt(file->fc[mark]);
        const std::string text = utf8::FromUtf16(c.text);
        EXPECT_EQ(f.styleName(p.istd), c.style) << text;
        EXPECT_EQ(p.list.kind, c.list.kind) << text;
        EXPECT_EQ(p.list.level, c.list.level) << text;
        std::vector<CharRun> runs;
        f.charRuns(file->fc[at], file->fc[at] + 1, p.istd, runs);
        ASSERT_EQ(runs.size(), 1u) << text;
        EXPECT_EQ(runs[0].props.format.bold, c.bold) << text;
    }
}

// Random damage to the structures the property reader reads: the stylesheet, the list tables,
// the bin tables and the FKP pages.
TEST(DocDamage, RandomlyDamagedStructuresReadOrFailCleanly) {
    const auto original = readQuietly(std::string(TAGLOOM_FIXTURES) + "/docprops/lists.doc");
    ASSERT_TRUE(original);
    const Fib& fib = original->fib;
    struct Area {
        bool table;
        std::uint32_t fc, lcb;
    };
    std::vector<Area> areas = {{true, fib.fcStshf, fib.lcbStshf},
                               {true, fib.fcPlfLst, fib.lcbPlfLst + 600},
                               {true, fib.fcPlfLfo, fib.lcbPlfLfo},
                               {true, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx},
                               {true, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx}};
    for (std::size_t pos = 0; pos + 512 <= original->wordDocument.size(); pos += 512) {
        areas.push_back({false, static_cast<std::uint32_t>(pos), 512});  // FKPs among the pages
    }
    std::mt19937 random(20240601);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        DocText file = *original;
        for (int hit = 0; hit < 1 + round % 4; ++hit) {
            const Area& area = areas[random() % areas.size()];
            auto& bytes = area.table ? file.table : file.wordDocument;
            const std::size_t end =
                std::min<std::size_t>(bytes.size(), std::size_t{area.fc} + area.lcb);
            if (end <= area.fc) continue;
            const std::size_t at = area.fc + random() % (end - area.fc);
            bytes[at] = (round % 3 == 0) ? 0xFF : static_cast<std::uint8_t>(random());
        }
        try {
            const Formatting f(file.fib, file.wordDocument, file.table, "damaged.doc");
            readEverything(file, f);
        } catch (const SourceError&) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);  // some damage must be noticed
}

}  // namespace
}  // namespace tagloom::doc
