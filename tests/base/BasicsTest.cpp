// The basics the layers share: whole-file reads, atomic writes and strict UTF-8 decoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "base/Utf8.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

// Returns the reason from FileReadError, or "read" when the file passes; "the limit" is the text
// used in the size reason.
std::string reasonFor(const fs::path& path, std::uintmax_t limit = kNoSizeLimit) {
    try {
        ReadWholeFile(path, limit, "the limit");
    } catch (const FileReadError& e) {
        return e.reason();
    }
    return "read";
}

TEST(FileRead, ReadsEveryByteOrNamesTheProblem) {
    const testing::TempFolder folder;
    // Built with an explicit length of 6 because the embedded NUL would end a plain C string; it
    // also holds CR LF and a byte that is not valid UTF-8, so any translation would show.
    const std::string content("a\0b\r\n\xFF", 6);
    std::ofstream(folder / "f", std::ios::binary) << content;
    EXPECT_EQ(ReadWholeFile(folder / "f"), content);
    EXPECT_EQ(ReadWholeFileBytes(folder / "f"),
              std::vector<std::uint8_t>(content.begin(), content.end()));
    std::ofstream(folder / "empty", std::ios::binary);
    EXPECT_EQ(ReadWholeFile(folder / "empty"), "");

    EXPECT_EQ(reasonFor(folder / "missing"), "does not exist");
    EXPECT_EQ(reasonFor(folder.path()), "is a directory, not a file");
    // The limit is inclusive: the 6-byte file fails at 5 and reads at 6.
    EXPECT_EQ(reasonFor(folder / "f", 5), "is larger than the limit");
    EXPECT_EQ(reasonFor(folder / "f", 6), "read");
    // Root ignores file permissions, so the unreadable-file check runs only for other users.
    if (::geteuid() != 0) {
        fs::permissions(folder / "f", fs::perms::none);
        EXPECT_EQ(reasonFor(folder / "f"), "cannot be read: Permission denied");
    }
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
    const testing::TempFolder folder;
    WriteFileAtomically(folder / "out", "first");
    WriteFileAtomically(folder / "out", "second");
    EXPECT_EQ(ReadWholeFile(folder / "out"), "second");
    // Exactly one entry after two writes means no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    // A missing parent folder and a target that is a folder both throw.
    EXPECT_THROW(WriteFileAtomically(folder / "no-folder" / "out", "x"), FileWriteError);
    EXPECT_THROW(WriteFileAtomically(folder.path(), "x"), FileWriteError);
}

TEST(Utf8, StrictDecodingRefusesWhatTheLenientOneReplaces) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"ASCII", "a", true},
        {"two bytes", "\xC3\xA4", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"overlong", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE2\x82", false},
        {"stray continuation", "\x80", false},
    };
    // The strict decoder either consumes the whole sequence or returns nothing and leaves pos at
    // 0. The lenient one moves at least one byte in every case and gives U+FFFD for each invalid
    // case.
    for (const Case& c : cases) {
        std::size_t pos = 0;
        const std::optional<char32_t> strict = utf8::NextValid(c.bytes, pos);
        EXPECT_EQ(strict.has_value(), c.valid) << c.name;
        EXPECT_EQ(pos, c.valid ? c.bytes.size() : 0u) << c.name;
        pos = 0;
        const char32_t lenient = utf8::Next(c.bytes, pos);
        if (!c.valid) {
            EXPECT_EQ(lenient, U'\uFFFD') << c.name;
        }
        EXPECT_GE(pos, 1u) << c.name;
    }
}

}  // namespace
}  // namespace tagloom
