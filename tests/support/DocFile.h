// Test-only access to a .doc file's streams and main text, so that the property reader can be
// checked on real files without the rest of the reader. Handles what LibreOffice and Word
// write for small documents: a header DIFAT, regular and mini streams, any number of pieces.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "source/doc/Fib.h"
#include "support/DocBuilder.h"

namespace tagloom::doc::testing {

struct DocFile {
    Bytes wordDocument, table;
    Fib fib;
    std::u16string text;            // the main text, pieces joined
    std::vector<std::uint32_t> fc;  // the WordDocument offset of each character of text

    // Index of the first character after the text of needle in text; std::nullopt when absent.
    std::optional<std::size_t> find(std::u16string_view needle) const {
        const std::size_t at = text.find(needle);
        if (at == std::u16string::npos) return std::nullopt;
        return at;
    }
};

namespace detail {
inline std::uint32_t u32(const Bytes& b, std::size_t pos) {
    return b.at(pos) | (b.at(pos + 1) << 8) | (b.at(pos + 2) << 16) |
           (std::uint32_t{b.at(pos + 3)} << 24);
}
inline std::uint16_t u16(const Bytes& b, std::size_t pos) {
    return b.at(pos) | (b.at(pos + 1) << 8);
}
}  // namespace detail

// Reads path's streams and main text; returns std::nullopt when the file is missing or not a
// container this helper understands.
inline std::optional<DocFile> readDocFile(const std::string& path) {
    using detail::u16;
    using detail::u32;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    if (file.size() < 512 || u32(file, 0) != 0xE011CFD0u) return std::nullopt;
    const std::size_t sectorSize = std::size_t{1} << u16(file, 0x1E);
    const std::size_t miniSize = std::size_t{1} << u16(file, 0x20);
    const std::uint32_t miniCutoff = u32(file, 0x38);
    const auto sector = [&](std::uint32_t n) { return sectorSize + std::size_t{n} * sectorSize; };
    std::vector<std::uint32_t> fat;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(u32(file, 0x2C), 109); ++i) {
        const std::uint32_t s = u32(file, 0x4C + 4 * i);
        for (std::size_t k = 0; k < sectorSize / 4; ++k)
            fat.push_back(u32(file, sector(s) + 4 * k));
    }
    const auto chain = [&](std::uint32_t start, const std::vector<std::uint32_t>& table) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t s = start; s < table.size() && out.size() <= table.size(); s = table[s])
            out.push_back(s);
        return out;
    };
    const auto readChain = [&](std::uint32_t start, std::uint64_t size) {
        Bytes out;
        for (std::uint32_t s : chain(start, fat)) {
            const std::size_t at = sector(s);
            if (at + sectorSize > file.size()) break;
            out.insert(out.end(), file.begin() + at, file.begin() + at + sectorSize);
        }
        out.resize(std::min<std::uint64_t>(size, out.size()));
        return out;
    };
    const Bytes directory = readChain(u32(file, 0x30), UINT64_MAX);
    const Bytes miniFatBytes = readChain(u32(file, 0x3C), UINT64_MAX);
    std::vector<std::uint32_t> miniFat;
    for (std::size_t k = 0; k + 4 <= miniFatBytes.size(); k += 4)
        miniFat.push_back(u32(miniFatBytes, k));
    const Bytes miniStream = readChain(u32(directory, 0x74), u32(directory, 0x78));
    const auto stream = [&](const std::u16string& name) -> std::optional<Bytes> {
        for (std::size_t e = 0; e + 128 <= directory.size(); e += 128) {
            const std::size_t len = u16(directory, e + 0x40);
            if (len != 2 * (name.size() + 1) || directory[e + 0x42] != 2) continue;
            bool same = true;
            for (std::size_t i = 0; i < name.size(); ++i)
                same = same && u16(directory, e + 2 * i) == name[i];
            if (!same) continue;
            const std::uint32_t start = u32(directory, e + 0x74), size = u32(directory, e + 0x78);
            if (size >= miniCutoff) return readChain(start, size);
            Bytes out;
            for (std::uint32_t s : chain(start, miniFat)) {
                const std::size_t at = std::size_t{s} * miniSize;
                if (at + miniSize > miniStream.size()) break;
                out.insert(out.end(), miniStream.begin() + at, miniStream.begin() + at + miniSize);
            }
            out.resize(std::min<std::size_t>(size, out.size()));
            return out;
        }
        return std::nullopt;
    };
    DocFile doc;
    auto wordDocument = stream(u"WordDocument");
    if (!wordDocument || wordDocument->size() < 0x200) return std::nullopt;
    doc.wordDocument = std::move(*wordDocument);
    const Bytes& wd = doc.wordDocument;
    // [MS-DOC] Fib: FibBase, csw and FibRgW97, cslw and FibRgLw97, cbRgFcLcb and FibRgFcLcb97.
    Fib& fib = doc.fib;
    fib.nFib = u16(wd, 2);
    fib.fWhichTblStm = (u16(wd, 0x0A) & 0x0200) != 0;
    const std::size_t rgLw = 32 + 2 + 2 * u16(wd, 32) + 2;
    fib.ccpText = static_cast<std::int32_t>(u32(wd, rgLw + 12));
    const std::size_t rgFcLcb = rgLw + 4 * u16(wd, rgLw - 2) + 2;
    const auto pair = [&](int index, std::uint32_t& fc, std::uint32_t& lcb) {
        fc = u32(wd, rgFcLcb + 8 * index);
        lcb = u32(wd, rgFcLcb + 8 * index + 4);
    };
    pair(1, fib.fcStshf, fib.lcbStshf);
    pair(12, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx);
    pair(13, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
    pair(33, fib.fcClx, fib.lcbClx);
    pair(73, fib.fcPlfLst, fib.lcbPlfLst);
    pair(74, fib.fcPlfLfo, fib.lcbPlfLfo);
    auto table = stream(fib.fWhichTblStm ? u"1Table" : u"0Table");
    if (!table) return std::nullopt;
    doc.table = std::move(*table);
    // Clx: skip the Prc entries, then the PlcPcd of the Pcdt: CPs and 8-byte Pcds.
    std::size_t pos = fib.fcClx;
    while (doc.table.at(pos) == 0x01) pos += 3 + u16(doc.table, pos + 1);
    const std::uint32_t lcb = u32(doc.table, pos + 1);
    const std::size_t plc = pos + 5, n = (lcb - 4) / 12;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t cpStart = u32(doc.table, plc + 4 * i),
                            cpEnd = u32(doc.table, plc + 4 * (i + 1));
        const std::uint32_t fcRaw = u32(doc.table, plc + 4 * (n + 1) + 8 * i + 2);
        const bool compressed = (fcRaw & 0x40000000u) != 0;
        const std::uint32_t fc = compressed ? (fcRaw & 0x3FFFFFFFu) / 2 : fcRaw;
        for (std::uint32_t cp = cpStart; cp < cpEnd && cp < static_cast<std::uint32_t>(fib.ccpText);
             ++cp) {
            const std::uint32_t at = fc + (cp - cpStart) * (compressed ? 1 : 2);
            doc.fc.push_back(at);
            doc.text.push_back(compressed ? wd.at(at) : u16(wd, at));
        }
    }
    return doc;
}

}  // namespace tagloom::doc::testing
