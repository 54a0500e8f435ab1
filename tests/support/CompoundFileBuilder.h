// Builds small, valid compound files ([MS-CFB]) in memory for tests, with handles to corrupt them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tagloom::testing {

struct CompoundFileStream {
    std::string name;  // ASCII, or control characters such as "\x05SummaryInformation"
    std::vector<std::uint8_t> data;
};

struct BuiltCompoundFile {
    std::vector<std::uint8_t> bytes;
    std::uint32_t sectorSize = 512;
    std::vector<std::uint32_t> fatSectors;
    std::uint32_t difatSector = 0xFFFFFFFE;
    std::uint32_t directorySector = 0;
    std::uint32_t miniFatSector = 0xFFFFFFFE;
    std::uint32_t miniStreamSector = 0xFFFFFFFE;
    // First sector of each stream (a mini sector for streams below 4096 bytes), in input order;
    // directory entry i + 1 describes stream i.
    std::vector<std::uint32_t> streamStart;

    std::size_t sectorOffset(std::uint32_t sector) const { return (sector + 1) * sectorSize; }
    void put32(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void setFat(std::uint32_t sector, std::uint32_t next) {
        const std::uint32_t perSector = sectorSize / 4;
        put32(sectorOffset(fatSectors[sector / perSector]) + 4 * (sector % perSector), next);
    }
    void setMiniFat(std::uint32_t miniSector, std::uint32_t next) {
        put32(sectorOffset(miniFatSector) + 4 * miniSector, next);
    }
    // [MS-CFB] 2.6.1: 68 left, 72 right, 76 child, 116 start sector, 120 size.
    std::size_t entryOffset(std::uint32_t entry) const {
        // The directory sectors are consecutive.
        return sectorOffset(directorySector) + 128 * entry;
    }
    void setEntry32(std::uint32_t entry, std::size_t field, std::uint32_t value) {
        put32(entryOffset(entry) + field, value);
    }
    void setEntryType(std::uint32_t entry, std::uint8_t type) {
        bytes[entryOffset(entry) + 66] = type;
    }
};

struct CompoundFileOptions {
    int version = 3;              // 3: 512-byte sectors, 4: 4096-byte sectors
    bool fatListInDifat = false;  // list the FAT sectors in a DIFAT sector, not the header
};

// Layout: FAT, DIFAT (optional), directory, mini FAT, mini stream, large streams,
// each stored in consecutive sectors. Streams below 4096 bytes go to the mini stream.
inline BuiltCompoundFile BuildCompoundFile(const std::vector<CompoundFileStream>& streams,
                                           CompoundFileOptions options = {}) {
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
    BuiltCompoundFile out;
    out.sectorSize = options.version == 4 ? 4096 : 512;
    const std::uint32_t ss = out.sectorSize;
    const auto sectorsFor = [](std::size_t bytes, std::size_t unit) {
        return static_cast<std::uint32_t>((bytes + unit - 1) / unit);
    };

    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint8_t> miniStream;
    std::uint32_t bigSectors = 0;
    for (const auto& stream : streams) {
        if (stream.data.size() >= 4096) {
            bigSectors += sectorsFor(stream.data.size(), ss);
            continue;
        }
        const std::uint32_t count = sectorsFor(stream.data.size(), 64);
        const std::uint32_t first = static_cast<std::uint32_t>(miniFat.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            miniFat.push_back(i + 1 < count ? first + i + 1 : kEnd);
        }
        miniStream.insert(miniStream.end(), stream.data.begin(), stream.data.end());
        miniStream.resize(miniFat.size() * 64);
    }
    const std::uint32_t directorySectors = sectorsFor(128 * (streams.size() + 1), ss);
    const std::uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4, ss);
    const std::uint32_t miniStreamSectors = sectorsFor(miniStream.size(), ss);
    const std::uint32_t difatSectors = options.fatListInDifat ? 1 : 0;
    const std::uint32_t others =
        difatSectors + directorySectors + miniFatSectors + miniStreamSectors + bigSectors;
    std::uint32_t fatSectors = 1;
    while ((fatSectors + others) > fatSectors * (ss / 4)) ++fatSectors;
    const std::uint32_t total = fatSectors + others;

    std::vector<std::uint32_t> fat(fatSectors * (ss / 4), kFree);
    std::uint32_t next = 0;
    const auto allocate = [&](std::uint32_t count, std::uint32_t mark) {
        const std::uint32_t first = count ? next : kEnd;
        for (std::uint32_t i = 0; i < count; ++i, ++next) {
            fat[next] = mark ? mark : (i + 1 < count ? next + 1 : kEnd);
        }
        return first;
    };
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        out.fatSectors.push_back(allocate(1, 0xFFFFFFFD));
    if (difatSectors) out.difatSector = allocate(1, 0xFFFFFFFC);
    out.directorySector = allocate(directorySectors, 0);
    out.miniFatSector = allocate(miniFatSectors, 0);
    out.miniStreamSector = allocate(miniStreamSectors, 0);

    out.bytes.assign(static_cast<std::size_t>(total + 1) * ss, 0);
    auto& b = out.bytes;
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), b.begin());
    const auto put16 = [&](std::size_t offset, std::uint16_t value) {
        b[offset] = static_cast<std::uint8_t>(value),
        b[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    // [MS-CFB] 2.2 Compound File Header
    put16(24, 0x3E);
    put16(26, static_cast<std::uint16_t>(options.version));
    put16(28, 0xFFFE);
    put16(30, options.version == 4 ? 12 : 9);
    put16(32, 6);
    out.put32(44, fatSectors);
    out.put32(48, out.directorySector);
    out.put32(56, 4096);
    out.put32(60, out.miniFatSector);
    out.put32(64, miniFatSectors);
    out.put32(68, options.fatListInDifat ? out.difatSector : kEnd);
    out.put32(72, difatSectors);
    for (std::uint32_t i = 0; i < 109; ++i) {
        const bool listed = !options.fatListInDifat && i < fatSectors;
        out.put32(76 + 4 * i, listed ? out.fatSectors[i] : kFree);
    }
    if (options.fatListInDifat) {
        const std::size_t at = out.sectorOffset(out.difatSector);
        for (std::uint32_t i = 0; i < ss / 4; ++i) {
            out.put32(at + 4 * i,
                      i < fatSectors ? out.fatSectors[i] : (i + 1 == ss / 4 ? kEnd : kFree));
        }
    }

    const auto writeEntry = [&](std::uint32_t index, const std::string& name, std::uint8_t type,
                                std::uint32_t start, std::uint64_t size) {
        const std::size_t at = out.entryOffset(index);
        for (std::size_t i = 0; i < name.size() && i < 31; ++i) {
            put16(at + 2 * i, static_cast<unsigned char>(name[i]));
        }
        put16(at + 64,
              static_cast<std::uint16_t>(2 * (std::min<std::size_t>(name.size(), 31) + 1)));
        b[at + 66] = type;
        b[at + 67] = 1;  // black
        out.put32(at + 68, kFree);
        out.put32(at + 72, index < streams.size() && index > 0 ? index + 1 : kFree);
        out.put32(at + 76, index == 0 && !streams.empty() ? 1 : kFree);
        out.put32(at + 116, start);
        out.put32(at + 120, static_cast<std::uint32_t>(size));
        out.put32(at + 124, static_cast<std::uint32_t>(size >> 32));
    };
    writeEntry(0, "Root Entry", 5, miniStream.empty() ? kEnd : out.miniStreamSector,
               miniStream.size());

    std::uint32_t miniNext = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& data = streams[i].data;
        std::uint32_t start;
        if (data.size() >= 4096) {
            start = allocate(sectorsFor(data.size(), ss), 0);
            std::copy(data.begin(), data.end(), b.begin() + out.sectorOffset(start));
        } else {
            const std::uint32_t count = sectorsFor(data.size(), 64);
            start = count ? miniNext : kEnd;
            miniNext += count;
        }
        out.streamStart.push_back(start);
        writeEntry(static_cast<std::uint32_t>(i + 1), streams[i].name, 2, start, data.size());
    }
    if (!miniStream.empty()) {
        std::copy(miniStream.begin(), miniStream.end(),
                  b.begin() + out.sectorOffset(out.miniStreamSector));
        for (std::size_t i = 0; i < miniFat.size(); ++i) {
            out.put32(out.sectorOffset(out.miniFatSector) + 4 * i, miniFat[i]);
        }
        // The rest of the mini FAT sector is free.
        for (std::size_t i = miniFat.size(); i < miniFatSectors * (ss / 4); ++i) {
            out.put32(out.sectorOffset(out.miniFatSector) + 4 * i, kFree);
        }
    }
    for (std::uint32_t i = 0; i < fatSectors; ++i) {
        for (std::uint32_t j = 0; j < ss / 4; ++j) {
            out.put32(out.sectorOffset(out.fatSectors[i]) + 4 * j, fat[i * (ss / 4) + j]);
        }
    }
    return out;
}

// Bytes that differ from position to position, so that a misplaced sector shows.
inline std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return data;
}

}  // namespace tagloom::testing
