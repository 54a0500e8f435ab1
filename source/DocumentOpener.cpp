#include "source/DocumentOpener.h"

#include <algorithm>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "base/FileRead.h"
#include "source/SourceError.h"
#include "source/doc/DocReader.h"
#include "source/doc/word2/Word2Reader.h"
#include "source/docx/DocxReader.h"
#include "source/ole/CompoundFile.h"

namespace tagloom {

namespace {

constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{1} << 30;

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::vector<std::uint8_t> readDocumentFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFileBytes(path, kMaxFileSize, "1 GiB, too large for a Word document");
    } catch (const FileReadError& e) {
        throw SourceError(path, e.reason());
    }
    if (bytes.empty()) throw SourceError(path, "is empty");
    return bytes;
}

// Text as far as the first 64 KiB show: no control characters beyond layout ones. Bytes above
// 127 pass, so that 8-bit code pages count as text as well as UTF-8.
bool looksLikeText(Bytes bytes) {
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) return true;  // UTF-16
    const Bytes head = bytes.first(std::min<std::size_t>(bytes.size(), 65536));
    return std::none_of(head.begin(), head.end(), [](std::uint8_t c) {
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' &&
               c != 0x1A;  // end-of-file mark of old editors
    });
}

bool containsNoCase(Bytes bytes, std::string_view needle) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end(),
                       [&](std::uint8_t a, char b) {
                           return lower(a) == lower(static_cast<unsigned char>(b));
                       }) != bytes.end();
}

// What a file that no reader of ours takes seems to be; empty when nothing is recognisable.
std::string contentHint(Bytes bytes) {
    if (startsWith(bytes, "{\\rtf")) return "it is an RTF file";
    if (startsWith(bytes,
                   "\xFF"
                   "WPC"))
        return "it is a WordPerfect document";
    if (startsWith(bytes, "%PDF-")) return "it is a PDF file";
    // Word for Windows 1.x puts wIdent 0xA59B first (2.0's 0xA5DB has a reader); Word for DOS
    // 31 BE 00 00.
    if (startsWith(bytes, "\x9B\xA5")) {
        return "it is a Word for Windows 1.x document, a format before Word 97";
    }
    if (startsWith(bytes, std::string_view("\x31\xBE\x00\x00", 4))) {
        return "it is a Word for DOS document";
    }
    if (looksLikeText(bytes)) {
        const Bytes head = bytes.first(std::min<std::size_t>(bytes.size(), 1024));
        if (containsNoCase(head, "<html")) return "it is an HTML file";
        std::size_t start = startsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
        if (startsWith(bytes.subspan(start), "<?xml")) return "it is an XML file";
        return "it is a plain text file";
    }
    return "";
}

std::unique_ptr<WordDocument> openCompoundFile(std::vector<std::uint8_t> bytes,
                                               const std::string& path) {
    auto owned = std::make_unique<const ole::CompoundFile>(std::move(bytes), path);
    const ole::CompoundFile& file = *owned;
    // [MS-OFFCRYPTO] 2.3.4: an encrypted Office Open XML package travels in this stream.
    if (file.hasStream("EncryptedPackage")) throw SourceError(path, "is password-protected");
    if (file.hasStream("WordDocument")) {
        return doc::ReadDocDocument(std::move(owned), path);
    }
    std::string reason =
        "is not a Word document: it is a compound file without a Word document stream";
    if (file.hasStream("Workbook") || file.hasStream("Book")) {
        reason += " (an Excel workbook?)";
    } else if (file.hasStream("PowerPoint Document")) {
        reason += " (a PowerPoint presentation?)";
    }
    throw SourceError(path, reason);
}

}  // namespace

bool HasWordSignature(std::span<const std::uint8_t> head) {
    return startsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") ||
           doc::word2::IsWord2Document(head) || startsWith(head, "PK\x03\x04") ||
           startsWith(head, "PK\x05\x06");
}

std::unique_ptr<WordDocument> OpenDocument(const std::string& path) {
    // Running out of memory is the document's problem as far as the user can act on it:
    // said with the file and what was being read, like any other reason it cannot be read.
    const char* reading = "the file";
    std::size_t size = 0;
    try {
        std::vector<std::uint8_t> bytes = readDocumentFile(path);
        size = bytes.size();
        // [MS-CFB] 2.2: the compound file signature D0 CF 11 E0 A1 B1 1A E1.
        if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
            reading = "its Word 97-2003 streams";
            return openCompoundFile(std::move(bytes), path);
        }
        if (doc::word2::IsWord2Document(bytes)) {
            reading = "its Word 2.0 text";
            return doc::word2::ReadWord2Document(bytes, path);
        }
        // A local file header, or the end record of an empty archive (APPNOTE 4.3.7, 4.3.16).
        if (startsWith(bytes, "PK\x03\x04") || startsWith(bytes, "PK\x05\x06")) {
            reading = "the parts of its package";
            return docx::ReadDocxDocument(std::move(bytes), path);
        }
        std::string reason =
            "is not a Word document (neither a .doc of Word 2.0 or 6.0 to 2003 nor a .docx)";
        if (const std::string hint = contentHint(bytes); !hint.empty()) reason += ": " + hint;
        throw SourceError(path, reason);
    } catch (const std::bad_alloc&) {
        std::string reason = std::string("there is not enough memory to read ") + reading;
        if (size > 0) {
            reason += " (a file of " + std::to_string((size + (1 << 20) - 1) >> 20) + " MiB)";
        }
        throw SourceError(path, reason);
    }
}

}  // namespace tagloom
