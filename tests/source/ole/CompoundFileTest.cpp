#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

#include "source/SourceError.h"
#include "source/ole/CompoundFile.h"
#include "support/CompoundFileBuilder.h"

namespace tagloom::ole {
namespace {

using testing::BuildCompoundFile;
using testing::BuiltCompoundFile;
using testing::CompoundFileOptions;
using testing::CompoundFileStream;
using testing::PatternBytes;

constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// Directory entry i + 1 holds stream i. WordDocument comes last so that it owns the file's
// last sector, which ends part-way through.
std::vector<CompoundFileStream> sampleStreams() {
    return {{"1Table", PatternBytes(1000, 1)},  // mini stream, 16 mini sectors
            {"\x01"
             "CompObj",
             PatternBytes(20, 2)},  // mini stream, one mini sector
            {"Empty", {}},
            {"Data", PatternBytes(4096, 3)},  // exactly the cutoff: regular sectors
            {"WordDocument", PatternBytes(5000, 4)}};
}
constexpr std::uint32_t kTable = 0, kWordDocument = 4;

std::string reasonOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file(), "sample.doc");
        return e.reason();
    }
    return "(no error)";
}

class CompoundFileLayouts : public ::testing::TestWithParam<CompoundFileOptions> {};

TEST_P(CompoundFileLayouts, ReadsEveryStreamBack) {
    const auto streams = sampleStreams();
    const CompoundFile file(BuildCompoundFile(streams, GetParam()).bytes, "sample.doc");

    EXPECT_EQ(file.displayName(), "sample.doc");
    std::vector<std::string> expectedNames;
    for (const auto& stream : streams) expectedNames.push_back(stream.name);
    EXPECT_EQ(file.streamNames(), expectedNames);
    for (const auto& stream : streams) {
        EXPECT_EQ(file.readStream(stream.name), stream.data) << stream.name;
    }
    EXPECT_TRUE(file.hasStream("worddocument"));
    EXPECT_TRUE(file.hasStream("WORDDOCUMENT"));
    EXPECT_EQ(file.readStream("wordDocument"), streams[kWordDocument].data);
    EXPECT_FALSE(file.hasStream("Word"));
    EXPECT_FALSE(file.hasStream("WordDocument2"));
    EXPECT_EQ(reasonOf([&] { file.readStream("Nope"); }), "has no stream \"Nope\"");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CompoundFileLayouts,
    ::testing::Values(CompoundFileOptions{.version = 3}, CompoundFileOptions{.version = 4},
                      CompoundFileOptions{.version = 3, .fatListInDifat = true},
                      CompoundFileOptions{.version = 4, .fatListInDifat = true}),
    [](const auto& test) {
        return "V" + std::to_string(test.param.version) +
               (test.param.fatListInDifat ? "Difat" : "");
    });

TEST(CompoundFile, RecognisesTheSignature) {
    const std::vector<std::uint8_t> good = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0};
    EXPECT_TRUE(CompoundFile::hasSignature(good));
    EXPECT_TRUE(CompoundFile::hasSignature(std::span(good).first(8)));
    EXPECT_FALSE(CompoundFile::hasSignature(std::span(good).first(7)));
    EXPECT_FALSE(CompoundFile::hasSignature({}));
    auto bad = good;
    bad[7] = 0xE0;
    EXPECT_FALSE(CompoundFile::hasSignature(bad));
}

struct Corruption {
    const char* label;
    // Damages the file and returns the reason expected.
    std::function<std::string(BuiltCompoundFile&)> corrupt;
    const char* readStream = nullptr;  // where the damage shows; nullptr: on opening
};

// Version 3 sample; sector numbers come from the builder's layout.
const Corruption kCorruptions[] = {
    {"BadSignature",
     [](auto& f) {
         f.bytes[0] = 0;
         return "is not a compound file: the OLE2 signature is missing";
     }},
    {"HeaderCutShort",
     [](auto& f) {
         f.bytes.resize(300);
         return "is truncated: the file ends inside the compound file header (300 bytes)";
     }},
    {"UnknownVersion",
     [](auto& f) {
         f.bytes[26] = 5;
         return "is damaged: compound file version 5 is unknown (expected 3 or 4)";
     }},
    {"SectorShiftOfOtherVersion",
     [](auto& f) {
         f.bytes[30] = 12;
         return "is damaged: a version 3 compound file cannot have sector shift 12";
     }},
    {"MiniSectorShift",
     [](auto& f) {
         f.bytes[32] = 7;
         return "is damaged: the mini sector shift is 7 instead of 6";
     }},
    {"FatSectorBeyondEnd",
     [](auto& f) {
         f.put32(76, 999);
         return "is truncated: sector 999 lies beyond the end of the file";
     }},
    {"DirectoryChainLoops",
     [](auto& f) {
         f.setFat(f.directorySector, f.directorySector);
         return "is damaged: the sector chain of the directory loops";
     }},
    {"NoRootEntry",
     [](auto& f) {
         f.setEntryType(0, 1);
         return "is damaged: the directory has no root entry";
     }},
    {"DirectoryTreeLoops",
     [](auto& f) {
         f.setEntry32(3, 72, 1);
         return "is damaged: the directory tree loops";
     }},
    {"DirectoryTreeReachesRoot",
     [](auto& f) {
         f.setEntry32(2, 68, 0);
         return "is damaged: the directory tree loops";
     }},
    {"DirectoryEntryMissing",
     [](auto& f) {
         f.setEntry32(2, 68, 500);
         return "is damaged: the directory refers to entry 500, which does not exist";
     }},
    {"MiniFatChainLoops",
     [](auto& f) {
         f.setFat(f.miniFatSector, f.miniFatSector);
         return "is damaged: the sector chain of the mini FAT loops";
     }},
    {"StreamChainLoops",
     [](auto& f) {
         const auto start = f.streamStart[kWordDocument];
         f.setFat(start + 4, start + 1);
         return "is damaged: the sector chain of stream \"WordDocument\" loops";
     },
     "WordDocument"},
    {"StreamSectorBeyondEnd",
     [](auto& f) {
         f.setFat(f.streamStart[kWordDocument], 812);
         return "is truncated: sector 812 lies beyond the end of the file";
     },
     "WordDocument"},
    {"FileCutInsideStream",
     [](auto& f) {
         const auto start = f.streamStart[kWordDocument];
         f.bytes.resize(f.sectorOffset(start + 3));
         return "is truncated: sector " + std::to_string(start + 3) +
                " lies beyond the end of the file";
     },
     "WordDocument"},
    {"StreamChainRunsIntoFreeSector",
     [](auto& f) {
         f.setFat(f.streamStart[kWordDocument] + 2, kFree);
         return "is damaged: the sector chain of stream \"WordDocument\" runs into a free sector";
     },
     "WordDocument"},
    {"StreamChainHoldsReservedNumber",
     [](auto& f) {
         f.setFat(f.streamStart[kWordDocument] + 2, 0xFFFFFFFD);
         return "is damaged: the sector chain of stream \"WordDocument\" holds the reserved "
                "sector number 4294967293";
     },
     "WordDocument"},
    {"StreamChainShorterThanSize",
     [](auto& f) {
         f.setFat(f.streamStart[kWordDocument] + 5, kEnd);
         return "is damaged: stream \"WordDocument\" is 5000 bytes long but its sector chain "
                "ends after 3072 bytes";
     },
     "WordDocument"},
    {"MiniChainLoops",
     [](auto& f) {
         const auto start = f.streamStart[kTable];
         f.setMiniFat(start + 9, start + 2);
         return "is damaged: the sector chain of stream \"1Table\" loops";
     },
     "1Table"},
    {"MiniSectorBeyondMiniFat",
     [](auto& f) {
         f.setMiniFat(f.streamStart[kTable], 700);
         return "is damaged: the sector chain of stream \"1Table\" refers to mini sector 700, "
                "which the mini FAT does not cover";
     },
     "1Table"},
    {"MiniSectorBeyondMiniStream",
     [](auto& f) {
         f.setEntry32(0, 120, 64);  // the root entry's size is the mini stream's size
         return "is damaged: stream \"1Table\" refers to mini sector 8, which lies beyond the "
                "end of the mini stream";
     },
     "1Table"},
};

void PrintTo(const Corruption& corruption, std::ostream* out) {
    *out << corruption.label;
}

class CompoundFileCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(CompoundFileCorruption, NamesTheProblem) {
    auto built = BuildCompoundFile(sampleStreams());
    const std::string expected = GetParam().corrupt(built);
    const char* stream = GetParam().readStream;
    if (stream == nullptr) {
        EXPECT_EQ(reasonOf([&] { CompoundFile(built.bytes, "sample.doc"); }), expected);
        return;
    }
    const CompoundFile file(built.bytes, "sample.doc");
    EXPECT_TRUE(file.hasStream(stream));
    EXPECT_EQ(reasonOf([&] { file.readStream(stream); }), expected);
    // The damage stays with its stream.
    EXPECT_EQ(file.readStream("Data"), PatternBytes(4096, 3));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompoundFileCorruption, ::testing::ValuesIn(kCorruptions),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(CompoundFile, DifatChainThatLoopsIsAnError) {
    auto built = BuildCompoundFile(sampleStreams(), {.fatListInDifat = true});
    built.put32(44, 2);  // one more FAT sector than listed, so the reader follows the chain
    built.put32(built.sectorOffset(built.difatSector) + 508, built.difatSector);
    EXPECT_EQ(reasonOf([&] { CompoundFile(built.bytes, "sample.doc"); }),
              "is damaged: the sector chain of the DIFAT loops");
}

TEST(CompoundFile, HugeSizesInVersion4FailWithoutAllocating) {
    auto built = BuildCompoundFile(sampleStreams(), {.version = 4});
    built.setEntry32(kWordDocument + 1, 124, 0x40);  // 256 GiB and 5000 bytes
    EXPECT_EQ(reasonOf([&] { CompoundFile(built.bytes, "sample.doc").readStream("WordDocument"); }),
              "is damaged: stream \"WordDocument\" is 274877911944 bytes long but its sector "
              "chain ends after 8192 bytes");
    // The largest size: rounding it up to whole sectors must not wrap around to zero.
    built.setEntry32(kWordDocument + 1, 120, 0xFFFFFFFF);
    built.setEntry32(kWordDocument + 1, 124, 0xFFFFFFFF);
    EXPECT_EQ(reasonOf([&] { CompoundFile(built.bytes, "sample.doc").readStream("WordDocument"); }),
              "is damaged: stream \"WordDocument\" is 18446744073709551615 bytes long but its "
              "sector chain ends after 8192 bytes");
}

// Sloppiness real writers show, which costs no data and must not stop a file.
TEST(CompoundFile, ToleratesHarmlessSloppiness) {
    const auto streams = sampleStreams();
    const auto& word = streams[kWordDocument].data;
    {
        // Version 3 leaves the size's high half undefined.
        auto built = BuildCompoundFile(streams);
        built.setEntry32(kWordDocument + 1, 124, 0xDEADBEEF);
        EXPECT_EQ(CompoundFile(built.bytes, "sample.doc").readStream("WordDocument"), word);
    }
    {
        // A chain longer than the size: the size wins.
        auto built = BuildCompoundFile(streams);
        built.setEntry32(kWordDocument + 1, 120, 4500);
        EXPECT_EQ(CompoundFile(built.bytes, "sample.doc").readStream("WordDocument"),
                  std::vector(word.begin(), word.begin() + 4500));
    }
    {
        // The file ends right behind the last stream's data, inside its last sector.
        auto built = BuildCompoundFile(streams);
        built.bytes.resize(built.bytes.size() - (512 - 5000 % 512));
        const CompoundFile file(built.bytes, "sample.doc");
        EXPECT_EQ(file.readStream("WordDocument"), word);
        EXPECT_EQ(file.readStream("1Table"), streams[kTable].data);
    }
    {
        // No streams at all: an empty root.
        const CompoundFile file(BuildCompoundFile({}).bytes, "sample.doc");
        EXPECT_TRUE(file.streamNames().empty());
        EXPECT_FALSE(file.hasStream("WordDocument"));
    }
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files the fuzzer found, each once a crash: opening and reading every stream must end in the
// reason given.
TEST(CompoundFile, FuzzFindingsFailCleanly) {
    struct Finding {
        const char* file;
        const char* reason;
    };
    const Finding findings[] = {
        // A version 4 size of 2^64 - 1 wrapped round when rounded up to whole sectors.
        {"fuzz-size-overflows-rounding.cfb",
         "is damaged: the sector chain of stream \"1Table\" runs into a free sector"},
    };
    for (const auto& finding : findings) {
        const auto bytes = readFile(std::filesystem::path(TAGLOOM_FIXTURES) / "ole" / finding.file);
        ASSERT_FALSE(bytes.empty()) << finding.file;
        EXPECT_EQ(reasonOf([&] {
                      const CompoundFile file(bytes, "sample.doc");
                      for (const auto& name : file.streamNames()) file.readStream(name);
                  }),
                  finding.reason)
            << finding.file;
    }
}

// Every real .doc of the corpus opens and shows its WordDocument stream, or fails with a
// reason; only files that are no compound file or are known to be damaged may fail.
TEST(CompoundFile, OpensTheCorpus) {
    const std::filesystem::path dir = std::filesystem::path(TAGLOOM_CORPUS) / "doc";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    int opened = 0;
    for (const auto& path : paths) {
        const std::string name = path.filename().string();
        const auto bytes = readFile(path);
        std::string outcome;
        try {
            const CompoundFile file(bytes, name);
            ASSERT_TRUE(file.hasStream("WordDocument")) << name;
            outcome = "WordDocument " + std::to_string(file.readStream("WordDocument").size()) +
                      " bytes, " + std::to_string(file.streamNames().size()) + " streams";
            ++opened;
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), name);
            outcome = e.reason();
            const bool mayFail =
                !CompoundFile::hasSignature(bytes) || name.find("clusterfuzz") != std::string::npos;
            EXPECT_TRUE(mayFail) << name << ": " << e.what();
        }
        std::cout << "  " << name << ": " << outcome << "\n";
    }
    EXPECT_GE(opened, 50);
}

}  // namespace
}  // namespace tagloom::ole
