// Reads an OLE2 compound file ([MS-CFB]) held in memory: the streams under its root storage.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::ole {

// A compound file parsed once on construction. Every sector number, chain and directory link is
// checked against the file, so that a damaged file gives a SourceError naming the file and the
// problem, never a crash, a hang or an allocation larger than the file.
class CompoundFile {
public:
    // Parses header, FAT (with DIFAT), mini FAT, mini stream and directory of the container in
    // bytes. Throws SourceError(displayName, reason) for anything malformed.
    CompoundFile(std::vector<std::uint8_t> bytes, std::string displayName);
    static bool hasSignature(std::span<const std::uint8_t> bytes);  // D0 CF 11 E0 A1 B1 1A E1
    // Streams directly under the root storage, names matched without regard to case.
    bool hasStream(std::string_view name) const;
    // Throws SourceError when the stream is missing or its chain is corrupt.
    std::vector<std::uint8_t> readStream(std::string_view name) const;
    std::vector<std::string> streamNames() const;  // UTF-8, root level
    const std::string& displayName() const;

private:
    struct Entry {
        std::string name;       // UTF-8; filled for the root storage's streams only
        std::uint8_t type = 0;  // [MS-CFB] 2.6.1 Object Type
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t startSector = 0;
        std::uint64_t size = 0;
    };

    [[noreturn]] void fail(const std::string& reason) const;
    void readHeader();
    void readFat();
    void readDirectory();
    void readMiniFat();
    void collectRootStreams();
    // Directory entries are read where they lie when needed, so that a directory of millions
    // of entries costs no more memory than its sector list.
    Entry readEntry(std::uint32_t id, bool withName) const;
    // Follows a chain of the FAT (or, when mini, of the mini FAT) from start for at most
    // maxLength sectors; what names the chain's owner in messages.
    std::vector<std::uint32_t> chain(std::uint32_t start, const std::string& what, bool mini,
                                     std::uint64_t maxLength) const;
    void checkSectorNumber(std::uint32_t number, const std::string& what) const;
    // The bytes of a sector; the file's last sector may be shorter than the sector size.
    std::span<const std::uint8_t> sector(std::uint32_t number) const;
    const Entry* findStream(std::string_view name) const;

    std::vector<std::uint8_t> bytes_;
    std::string displayName_;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t fatSectorCount_ = 0;
    std::uint32_t firstDirectorySector_ = 0;
    std::uint32_t firstMiniFatSector_ = 0;
    std::uint32_t firstDifatSector_ = 0;
    std::uint32_t sectorCount_ = 0;  // sectors behind the header, a last partial one included
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<std::uint32_t> directorySectors_;
    std::uint64_t entryCount_ = 0;
    Entry root_;
    std::vector<std::uint8_t> miniStream_;  // padded to whole sectors
    std::vector<Entry> rootStreams_;        // in tree order
};

}  // namespace tagloom::ole
