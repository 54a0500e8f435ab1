// Reads: versions 3 and 4 ([MS-CFB] 2.2), the FAT with the header's DIFAT and DIFAT sectors,
// the mini FAT and mini stream, and the streams directly under the root storage.
// Not read: nested storages, CLSIDs, state bits, time stamps and the range lock sector.
// Tolerated, since writers are sloppy there: garbage in the high half of a version 3 stream size,
// a mini stream cutoff other than 4096, a header that counts more FAT sectors than it lists,
// chains longer than their stream, and a last sector cut short by the file's end.
#include "source/ole/CompoundFile.h"

#include <algorithm>
#include <cstring>

#include "base/Bytes.h"
#include "base/Utf8.h"
#include "source/SourceError.h"

namespace tagloom::ole {

namespace {

// [MS-CFB] 2.1 Compound File Sector Numbers and Types
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// [MS-CFB] 2.6.1 Compound File Directory Entry, Object Type
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

constexpr std::size_t kHeaderFieldsSize = 512;  // the header proper; version 4 pads it to 4096
constexpr std::uint32_t kDirectoryEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint64_t kMiniStreamCutoff = 4096;  // smaller streams live in the mini stream
constexpr std::uint32_t kHeaderDifatEntries = 109;

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::uint16_t read16(const std::uint8_t* p) {
    return ReadU16({p, 2}, 0);
}

std::uint32_t read32(const std::uint8_t* p) {
    return ReadU32({p, 4}, 0);
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Directory names compare case-insensitively ([MS-CFB] 2.6.4 compares upper-cased UTF-16);
// the names a reader asks for are ASCII, Latin-1 covers what real files carry beyond that.
char32_t foldCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

bool sameName(std::u32string_view a, std::u32string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

}  // namespace

CompoundFile::CompoundFile(std::vector<std::uint8_t> bytes, std::string displayName)
    : bytes_(std::move(bytes)), displayName_(std::move(displayName)) {
    readHeader();
    readFat();
    readDirectory();
    readMiniFat();
    collectRootStreams();
}

bool CompoundFile::hasSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

const std::string& CompoundFile::displayName() const {
    return displayName_;
}

void CompoundFile::fail(const std::string& reason) const {
    throw SourceError(displayName_, reason);
}

// [MS-CFB] 2.2 Compound File Header
void CompoundFile::readHeader() {
    if (!hasSignature(bytes_)) fail("is not a compound file: the OLE2 signature is missing");
    if (bytes_.size() < kHeaderFieldsSize) {
        fail("is truncated: the file ends inside the compound file header (" +
             std::to_string(bytes_.size()) + " bytes)");
    }
    const std::uint8_t* h = bytes_.data();
    const std::uint16_t majorVersion = read16(h + 26);
    const std::uint16_t sectorShift = read16(h + 30);
    const std::uint16_t miniSectorShift = read16(h + 32);
    if (majorVersion == 3 && sectorShift == 9) {
        sectorSize_ = 512;
    } else if (majorVersion == 4 && sectorShift == 12) {
        sectorSize_ = 4096;
    } else if (majorVersion != 3 && majorVersion != 4) {
        fail("is damaged: compound file version " + std::to_string(majorVersion) +
             " is unknown (expected 3 or 4)");
    } else {
        fail("is damaged: a version " + std::to_string(majorVersion) +
             " compound file cannot have sector shift " + std::to_string(sectorShift));
    }
    if (miniSectorShift != 6) {
        fail("is damaged: the mini sector shift is " + std::to_string(miniSectorShift) +
             " instead of 6");
    }
    // [MS-CFB] fixes the mini stream cutoff at 4096, so its field is not read. The DIFAT and
    // mini FAT sector counts are not read either: their chains tell how long they are.
    fatSectorCount_ = read32(h + 44);
    firstDirectorySector_ = read32(h + 48);
    firstMiniFatSector_ = read32(h + 60);
    firstDifatSector_ = read32(h + 68);

    // Sector 0 starts behind the header, which fills a whole sector in version 4.
    if (bytes_.size() < sectorSize_) {
        fail("is truncated: the file ends inside the compound file header (" +
             std::to_string(bytes_.size()) + " bytes)");
    }
    // A last sector cut short still counts: writers do not always pad the file's end.
    const std::uint64_t behindHeader = bytes_.size() - sectorSize_;
    sectorCount_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((behindHeader + sectorSize_ - 1) / sectorSize_, kMaxRegularSector));
}

std::span<const std::uint8_t> CompoundFile::sector(std::uint32_t number) const {
    if (number >= sectorCount_) {
        fail("is truncated: sector " + std::to_string(number) + " lies beyond the end of the file");
    }
    const std::size_t offset = (static_cast<std::size_t>(number) + 1) * sectorSize_;
    return {bytes_.data() + offset, std::min<std::size_t>(sectorSize_, bytes_.size() - offset)};
}

void CompoundFile::checkSectorNumber(std::uint32_t number, const std::string& what) const {
    if (number > kMaxRegularSector) {
        fail("is damaged: " + what + " refers to the reserved sector number " +
             std::to_string(number));
    }
    if (number >= sectorCount_) {
        fail("is truncated: sector " + std::to_string(number) + " lies beyond the end of the file");
    }
}

// [MS-CFB] 2.5 Compound File DIFAT Sectors, 2.3 Compound File FAT Sectors
void CompoundFile::readFat() {
    // At most one FAT sector per sector of the file, which bounds the FAT by the file size.
    const std::uint32_t wanted = std::min(fatSectorCount_, sectorCount_);
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(wanted);
    const auto take = [&](std::uint32_t number) {
        if (fatSectors.size() < wanted && number != kFreeSector && number != kEndOfChain) {
            checkSectorNumber(number, "the file allocation table");
            fatSectors.push_back(number);
        }
    };
    const std::uint8_t* h = bytes_.data();
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) take(read32(h + 76 + 4 * i));

    const std::uint32_t perDifatSector = sectorSize_ / 4 - 1;  // the last entry links onwards
    std::vector<bool> visited(sectorCount_);
    std::uint32_t next = firstDifatSector_;
    while (fatSectors.size() < wanted && next != kEndOfChain && next != kFreeSector) {
        checkSectorNumber(next, "the DIFAT");
        if (visited[next]) fail("is damaged: the sector chain of the DIFAT loops");
        visited[next] = true;
        const auto data = sector(next);
        if (data.size() < sectorSize_) {
            fail("is truncated: the file ends inside a DIFAT sector");
        }
        for (std::uint32_t i = 0; i < perDifatSector; ++i) take(read32(data.data() + 4 * i));
        next = read32(data.data() + 4 * perDifatSector);
    }
    // A file that lists fewer FAT sectors than its header counts is read with those it lists:
    // chains that reach beyond them fail when followed.
    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (const std::uint32_t number : fatSectors) {
        const auto data = sector(number);
        for (std::size_t i = 0; i + 4 <= data.size(); i += 4)
            fat_.push_back(read32(data.data() + i));
        // A last FAT sector cut short by the file's end: the missing entries are free.
        fat_.resize(fat_.size() + (sectorSize_ - data.size()) / 4, kFreeSector);
    }
}

std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start, const std::string& what,
                                               bool mini, std::uint64_t maxLength) const {
    const std::vector<std::uint32_t>& table = mini ? miniFat_ : fat_;
    std::vector<std::uint32_t> sectors;
    std::vector<bool> visited(table.size());
    std::uint32_t current = start;
    while (current != kEndOfChain && sectors.size() < maxLength) {
        if (current == kFreeSector) {
            fail("is damaged: the sector chain of " + what + " runs into a free sector");
        }
        if (current > kMaxRegularSector) {
            fail("is damaged: the sector chain of " + what + " holds the reserved sector number " +
                 std::to_string(current));
        }
        if (mini) {
            if (current >= table.size()) {
                fail("is damaged: the sector chain of " + what + " refers to mini sector " +
                     std::to_string(current) + ", which the mini FAT does not cover");
            }
        } else {
            if (current >= sectorCount_) {
                fail("is truncated: sector " + std::to_string(current) +
                     " lies beyond the end of the file");
            }
            if (current >= table.size()) {
                fail("is damaged: the sector chain of " + what + " refers to sector " +
                     std::to_string(current) + ", which the file allocation table does not cover");
            }
        }
        if (visited[current]) fail("is damaged: the sector chain of " + what + " loops");
        visited[current] = true;
        sectors.push_back(current);
        current = table[current];
    }
    return sectors;
}

// [MS-CFB] 2.6 Compound File Directory Sectors
void CompoundFile::readDirectory() {
    directorySectors_ = chain(firstDirectorySector_, "the directory", false, UINT64_MAX);
    entryCount_ =
        static_cast<std::uint64_t>(directorySectors_.size()) * (sectorSize_ / kDirectoryEntrySize);
    if (entryCount_ > 0) root_ = readEntry(0, false);
    if (entryCount_ == 0 || root_.type != kTypeRoot) {
        fail("is damaged: the directory has no root entry");
    }
}

// [MS-CFB] 2.6.1 Compound File Directory Entry
CompoundFile::Entry CompoundFile::readEntry(std::uint32_t id, bool withName) const {
    const std::uint32_t perSector = sectorSize_ / kDirectoryEntrySize;
    const auto data = sector(directorySectors_[id / perSector]);
    const std::size_t offset = (id % perSector) * kDirectoryEntrySize;
    Entry entry;
    if (offset + kDirectoryEntrySize > data.size()) {
        entry.left = entry.right = entry.child = kNoStream;  // cut off by the file's end: unused
        return entry;
    }
    const std::uint8_t* e = data.data() + offset;
    entry.type = e[66];
    entry.left = read32(e + 68);
    entry.right = read32(e + 72);
    entry.child = read32(e + 76);
    entry.startSector = read32(e + 116);
    entry.size = read32(e + 120);
    // Version 3 writers may leave garbage in the high half of the size.
    if (sectorSize_ == 4096) entry.size |= static_cast<std::uint64_t>(read32(e + 124)) << 32;
    if (withName) {
        // The name length counts bytes with the terminating null; a bad length is read as
        // far as the first null in the 32 characters the field holds.
        std::size_t length = read16(e + 64) / 2;
        if (length == 0 || length > 32) length = 32;
        std::u16string name;
        for (std::size_t c = 0; c < length; ++c) {
            const char16_t unit = read16(e + 2 * c);
            if (unit == 0) break;
            name.push_back(unit);
        }
        entry.name = utf8::FromUtf16(name);
    }
    return entry;
}

// [MS-CFB] 2.4 Compound File Mini FAT Sectors; the mini stream is the root entry's stream.
void CompoundFile::readMiniFat() {
    const Entry& root = root_;
    if (root.size == 0 || root.startSector == kEndOfChain) return;
    const auto fatSectors = chain(firstMiniFatSector_, "the mini FAT", false, UINT64_MAX);
    miniFat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (const std::uint32_t number : fatSectors) {
        const auto data = sector(number);
        for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
            miniFat_.push_back(read32(data.data() + i));
        }
    }
    // Only mini sectors the mini FAT describes can be used, so the mini stream needs no more.
    const std::uint64_t wanted = std::min<std::uint64_t>(
        root.size, static_cast<std::uint64_t>(miniFat_.size()) * kMiniSectorSize);
    const auto sectors =
        chain(root.startSector, "the mini stream", false, (wanted + sectorSize_ - 1) / sectorSize_);
    miniStream_.reserve(sectors.size() * sectorSize_);
    for (const std::uint32_t number : sectors) {
        const auto data = sector(number);
        miniStream_.insert(miniStream_.end(), data.begin(), data.end());
        miniStream_.resize(miniStream_.size() + (sectorSize_ - data.size()));
    }
}

// The root storage's children form a red-black tree ([MS-CFB] 2.6.4); an in-order walk
// gives them in the order the format sorts names.
void CompoundFile::collectRootStreams() {
    std::vector<bool> visited(entryCount_);
    std::vector<std::uint32_t> stack;
    const auto checkId = [&](std::uint32_t id) {
        if (id != kNoStream && id >= entryCount_) {
            fail("is damaged: the directory refers to entry " + std::to_string(id) +
                 ", which does not exist");
        }
        if (id != kNoStream) {
            if (visited[id] || id == 0) fail("is damaged: the directory tree loops");
            visited[id] = true;
        }
        return id;
    };
    std::uint32_t current = checkId(root_.child);
    while (current != kNoStream || !stack.empty()) {
        while (current != kNoStream) {
            stack.push_back(current);
            current = checkId(readEntry(current, false).left);
        }
        current = stack.back();
        stack.pop_back();
        Entry entry = readEntry(current, true);
        current = checkId(entry.right);
        if (entry.type == kTypeStream) rootStreams_.push_back(std::move(entry));
    }
}

const CompoundFile::Entry* CompoundFile::findStream(std::string_view name) const {
    const std::u32string wanted = utf8::ToCodePoints(name);
    for (const Entry& entry : rootStreams_) {
        if (sameName(utf8::ToCodePoints(entry.name), wanted)) return &entry;
    }
    return nullptr;
}

bool CompoundFile::hasStream(std::string_view name) const {
    return findStream(name) != nullptr;
}

std::vector<std::string> CompoundFile::streamNames() const {
    std::vector<std::string> names;
    names.reserve(rootStreams_.size());
    for (const Entry& entry : rootStreams_) names.push_back(entry.name);
    return names;
}

std::vector<std::uint8_t> CompoundFile::readStream(std::string_view name) const {
    const Entry* entry = findStream(name);
    if (entry == nullptr) {
        fail("has no stream " + quoted(std::string(name)));
    }
    if (entry->size == 0) return {};
    const std::string what = "stream " + quoted(entry->name);
    const bool mini = entry->size < kMiniStreamCutoff;
    const std::uint32_t unit = mini ? kMiniSectorSize : sectorSize_;
    // Rounded up without overflow: version 4 sizes take all 64 bits.
    const std::uint64_t needed = entry->size / unit + (entry->size % unit != 0);
    const auto sectors = chain(entry->startSector, what, mini, needed);
    if (sectors.size() < needed) {
        fail("is damaged: " + what + " is " + std::to_string(entry->size) +
             " bytes long but its sector chain ends after " +
             std::to_string(sectors.size() * unit) + " bytes");
    }
    std::vector<std::uint8_t> data;
    data.reserve(entry->size);
    for (const std::uint32_t number : sectors) {
        const std::size_t wanted = std::min<std::uint64_t>(unit, entry->size - data.size());
        if (mini) {
            const std::size_t offset = static_cast<std::size_t>(number) * kMiniSectorSize;
            if (offset + wanted > miniStream_.size()) {
                fail("is damaged: " + what + " refers to mini sector " + std::to_string(number) +
                     ", which lies beyond the end of the mini stream");
            }
            data.insert(data.end(), miniStream_.begin() + offset,
                        miniStream_.begin() + offset + wanted);
        } else {
            // The file's last sector may be cut short where a writer did not pad the file;
            // what is missing reads as zeros, as in the FAT and the mini stream.
            const auto bytes = sector(number);
            const std::size_t present = std::min(wanted, bytes.size());
            data.insert(data.end(), bytes.begin(), bytes.begin() + present);
            data.resize(data.size() + (wanted - present));
        }
    }
    return data;
}

}  // namespace tagloom::ole
