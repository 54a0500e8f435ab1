/*
 * Checks the reasons OpenDocument gives when it refuses a file, by reading the reason() of the
 * SourceError it throws. A fixture writes each test's bytes into its own temporary directory. Raw
 * byte strings cover foreign formats, built compound files cover streams other than a Word
 * document stream, and real files, sizes and permissions cover reading failures. Every reason is
 * also checked to carry the file's path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "source/DocumentOpener.h"
#include "source/SourceError.h"
#include "support/CompoundFileBuilder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

const std::string kNotWord =
    "is not a Word document (neither a .doc of Word 2.0 or 6.0 to 2003 nor a .docx)";
const std::string kNoWordStream =
    "is not a Word document: it is a compound file without a Word document stream";

class DocumentOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests from sharing a
        // directory.
        dir_ = fs::path(::testing::TempDir()) /
               ("tagloom_open_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run before the test writes its files.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // ReportsFilesThatCannotBeRead strips all permissions from locked.doc, so they are
        // restored here to let remove_all delete it. Error codes keep teardown from throwing when
        // the file does not exist.
        fs::permissions(dir_ / "locked.doc", fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    // The file name says nothing: the opener must go by content alone.
    std::string write(const std::string& bytes, const std::string& name = "file.doc") {
        const fs::path path = dir_ / name;
        // Binary mode writes the bytes unchanged, including NULs and carriage returns.
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string writeCompoundFile(std::vector<testing::CompoundFileStream> streams) {
        const auto built = testing::BuildCompoundFile(streams);
        return write(std::string(built.bytes.begin(), built.bytes.end()));
    }

    // The reason OpenDocument gives, after checking that the error names the file.
    static std::string reasonFor(const std::string& path) {
        // Only SourceError is caught, so any other exception fails the test. When nothing is
        // thrown, "(opened)" is returned so the mismatch shows in the expectation's message.
        try {
            OpenDocument(path);
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), path);
            return e.reason();
        }
        return "(opened)";
    }

    fs::path dir_;
};

TEST_F(DocumentOpener, NamesWhatAFileIsWhenItIsNoWordDocument) {
    // Strings holding NUL bytes are built with an explicit length, since a plain literal would end
    // at the first NUL. The split literals stop a hex escape from swallowing the next letter
    // ("\xDF" followed by "e" would otherwise read as one escape). The cut-short case is 16 bytes
    // long, the size its reason names. A file of no recognised kind gets kNotWord with no guess
    // appended.
    const struct {
        const char* label;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "is empty"},
        {"rtf", "{\\rtf1\\ansi Hello}", kNotWord + ": it is an RTF file"},
        {"wordperfect", std::string("\xFFWPC\x10\x00\x00\x00\x01\x0A", 10),
         kNotWord + ": it is a WordPerfect document"},
        {"pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj", kNotWord + ": it is a PDF file"},
        {"word1", std::string("\x9B\xA5\x21\x00\x31\x40\x09\x04", 8),
         kNotWord + ": it is a Word for Windows 1.x document, a format before Word 97"},
        {"worddos", std::string("\x31\xBE\x00\x00\x00\xAB\x00\x00", 8),
         kNotWord + ": it is a Word for DOS document"},
        {"text", "Dear reader,\r\n\tthis is plain text.\n", kNotWord + ": it is a plain text file"},
        {"latin1",
         "Gr\xFC\xDF"
         "e\n",
         kNotWord + ": it is a plain text file"},
        {"utf16", std::string("\xFF\xFEH\0i\0", 6), kNotWord + ": it is a plain text file"},
        {"html", "\xEF\xBB\xBF<!DOCTYPE html>\n<HTML><body>x</body></HTML>",
         kNotWord + ": it is an HTML file"},
        {"xml", "<?xml version=\"1.0\"?><w:wordDocument/>", kNotWord + ": it is an XML file"},
        {"binary",
         std::string("\x7F"
                     "ELF\x02\x01\x01\x00",
                     8),
         kNotWord},
        {"compoundFileCutShort",
         "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
         "12345678",
         "is truncated: the file ends inside the compound file header (16 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reasonFor(write(c.bytes, std::string(c.label) + ".doc")), c.reason) << c.label;
    }
}

TEST_F(DocumentOpener, TellsCompoundFilesApart) {
    // Every stream holds the same 100 pattern bytes, so only the stream names tell the cases
    // apart.
    const auto bytes = testing::PatternBytes(100, 1);
    const struct {
        const char* label;
        std::vector<testing::CompoundFileStream> streams;
        std::string reason;
    } cases[] = {
        {"encrypted",
         {{"EncryptionInfo", bytes}, {"EncryptedPackage", bytes}},
         "is password-protected"},
        {"excel", {{"Workbook", bytes}}, kNoWordStream + " (an Excel workbook?)"},
        {"excel5", {{"Book", bytes}}, kNoWordStream + " (an Excel workbook?)"},
        {"powerpoint",
         {{"PowerPoint Document", bytes}, {"Current User", bytes}},
         kNoWordStream + " (a PowerPoint presentation?)"},
        {"other", {{"Contents", bytes}}, kNoWordStream},
        {"empty", {}, kNoWordStream},
        // The name of a stream is matched without regard to case, as the format does.
        {"lowerCase", {{"encryptedpackage", bytes}}, "is password-protected"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reasonFor(writeCompoundFile(c.streams)), c.reason) << c.label;
    }
}

// A compound file with a WordDocument stream and a zip package reach their readers: whatever
// those say about a file that holds no real document, it is none of the opener's refusals, and
// the error names the file.
TEST_F(DocumentOpener, HandsWordFilesToTheirReaders) {
    // The compound file keeps the default name file.doc, while the zip files are named .docx.
    const std::string paths[] = {
        writeCompoundFile({{"WordDocument", testing::PatternBytes(600, 2)}}),
        write(std::string("PK\x03\x04\x14\x00\x00\x00", 8) + std::string(40, '\0'), "a.docx"),
        write(std::string("PK\x05\x06", 4) + std::string(18, '\0'), "b.docx"),
    };
    for (const auto& path : paths) {
        const std::string reason = reasonFor(path);
        // Any error from a reader is accepted, as long as it is none of the opener's own refusals.
        EXPECT_FALSE(reason.starts_with("is not a Word document")) << path << ": " << reason;
        EXPECT_FALSE(reason.starts_with("is a zip package, but")) << path << ": " << reason;
        EXPECT_FALSE(reason.starts_with("is a Word 97-2003 document, but"))
            << path << ": " << reason;
    }
}

// Real files whose fate the opener decides, whatever their names say.
TEST_F(DocumentOpener, DecidesRealFilesByContent) {
    const fs::path corpus = TAGLOOM_CORPUS;
    // The test is skipped, not failed, when the corpus directory is absent.
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        {"docx/bug53475-password-is-pass.docx", "is password-protected"},
        {"doc/testWordPerfect_42.doc", kNotWord},  // WordPerfect 4.2 has no signature
        {"doc/clusterfuzz-testcase-POIHWPFFuzzer-5696094627495936.doc",
         "is damaged: the directory refers to entry 47231010, which does not exist"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reasonFor((corpus / c.file).string()), c.reason) << c.file;
    }
}

TEST_F(DocumentOpener, ReportsFilesThatCannotBeRead) {
    EXPECT_EQ(reasonFor((dir_ / "missing.doc").string()), "does not exist");
    EXPECT_EQ(reasonFor(dir_.string()), "is a directory, not a file");
    // Checked only where /dev/null exists.
    if (fs::exists("/dev/null")) {
        EXPECT_EQ(reasonFor("/dev/null"), "is not a regular file");
    }

    // A sparse file: over the limit without using the disk, and refused before any reading.
    const std::string huge = write("", "huge.doc");
    // One byte over 1 GiB (1073741825 bytes), the smallest size that must be refused.
    fs::resize_file(huge, (std::uintmax_t{1} << 30) + 1);
    EXPECT_EQ(reasonFor(huge), "is larger than 1 GiB, too large for a Word document");

    const std::string locked = write("{\\rtf1}", "locked.doc");
    fs::permissions(locked, fs::perms::none);
    // The permissions are removed before this skip, so teardown runs the same way for root and
    // other users. Root is skipped because it reads the file anyway.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without permission";
    EXPECT_EQ(reasonFor(locked), "cannot be read: Permission denied");
}

}  // namespace
}  // namespace tagloom
