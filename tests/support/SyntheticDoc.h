// Builds the two streams of a small Word 97 document in memory: FIB, text pieces, CLX, notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tagloom::doc::test {

struct SyntheticPiece {
    std::u16string text;
    bool compressed = false;  // stored as 8-bit bytes: text must hold code units below 0x100
    std::vector<std::uint8_t> rawBytes;  // when not empty, stored instead of text (compressed)
};

struct SyntheticNotes {
    std::vector<std::uint32_t> refCps;   // in the main text
    std::vector<std::uint32_t> textCps;  // in the note subdocument, refCps.size() + 1 of them
};

struct SyntheticDoc {
    std::vector<std::uint8_t> wordDocument;
    std::vector<std::uint8_t> table;
};

// Offsets into the FIB for tests that damage it.
constexpr std::size_t kFibFlags = 10;
constexpr std::size_t kFibNFib = 2;
constexpr std::size_t kFibRgLw = 64;
constexpr std::size_t kFibRgFcLcb = 154;
constexpr std::size_t kPairClx = 33;

inline void PutU16(std::vector<std::uint8_t>& b, std::size_t pos, std::uint16_t v) {
    if (b.size() < pos + 2) b.resize(pos + 2);
    b[pos] = v & 0xFF;
    b[pos + 1] = v >> 8;
}
inline void PutU32(std::vector<std::uint8_t>& b, std::size_t pos, std::uint32_t v) {
    if (b.size() < pos + 4) b.resize(pos + 4);
    for (int i = 0; i < 4; ++i) b[pos + i] = (v >> (8 * i)) & 0xFF;
}
inline std::uint32_t ReadU32Le(const std::vector<std::uint8_t>& b, std::size_t pos) {
    return b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) | (std::uint32_t{b[pos + 3]} << 24);
}
inline void AppendU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    PutU32(b, b.size(), v);
}

// The pieces follow each other in CP order; with reverseStorage their bytes lie in the stream
// in reverse order, as after a fast save. ccpText covers the pieces up to mainLength (all when 0);
// the rest is the footnote subdocument.
inline SyntheticDoc MakeDoc(const std::vector<SyntheticPiece>& pieces, bool reverseStorage = false,
                            std::uint32_t mainLength = 0, const SyntheticNotes& footnotes = {},
                            std::size_t prcCount = 0,
                            const std::vector<std::uint32_t>& sectionEnds = {}) {
    SyntheticDoc doc;
    auto& wd = doc.wordDocument;
    wd.assign(1024, 0);
    PutU16(wd, 0, 0xA5EC);
    PutU16(wd, kFibNFib, 0x00C1);
    PutU16(wd, kFibFlags, 0x0200);  // fWhichTblStm: 1Table
    PutU16(wd, 32, 14);             // csw
    PutU16(wd, 62, 22);             // cslw
    PutU16(wd, 152, 93);            // cbRgFcLcb: FibRgFcLcb97

    std::vector<std::uint32_t> fcs(pieces.size());
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        order[i] = reverseStorage ? pieces.size() - 1 - i : i;
    for (std::size_t i : order) {
        fcs[i] = static_cast<std::uint32_t>(wd.size());
        const SyntheticPiece& p = pieces[i];
        if (!p.rawBytes.empty()) {
            wd.insert(wd.end(), p.rawBytes.begin(), p.rawBytes.end());
        } else {
            for (char16_t c : p.text) {
                wd.push_back(c & 0xFF);
                if (!p.compressed) wd.push_back(c >> 8);
            }
        }
    }
    std::uint32_t cp = 0;
    std::vector<std::uint32_t> cps{0};
    for (const SyntheticPiece& p : pieces) {
        cp += static_cast<std::uint32_t>(p.rawBytes.empty() ? p.text.size() : p.rawBytes.size());
        cps.push_back(cp);
    }
    const std::uint32_t ccpText = mainLength ? mainLength : cp;
    PutU32(wd, kFibRgLw + 3 * 4, ccpText);
    PutU32(wd, kFibRgLw + 4 * 4, cp - ccpText);  // ccpFtn

    auto& table = doc.table;
    table.assign(16, 0);
    auto setPair = [&](std::size_t index, std::uint32_t fc, std::uint32_t lcb) {
        PutU32(wd, kFibRgFcLcb + index * 8, fc);
        PutU32(wd, kFibRgFcLcb + index * 8 + 4, lcb);
    };
    if (!footnotes.refCps.empty()) {
        const auto fcRef = static_cast<std::uint32_t>(table.size());
        for (std::uint32_t c : footnotes.refCps) AppendU32(table, c);
        AppendU32(table, ccpText);
        for (std::size_t i = 0; i < footnotes.refCps.size(); ++i) {
            table.push_back(static_cast<std::uint8_t>(i + 1));  // FRD nAuto
            table.push_back(0);
        }
        setPair(2, fcRef, static_cast<std::uint32_t>(table.size()) - fcRef);
        const auto fcTxt = static_cast<std::uint32_t>(table.size());
        for (std::uint32_t c : footnotes.textCps) AppendU32(table, c);
        setPair(3, fcTxt, static_cast<std::uint32_t>(table.size()) - fcTxt);
    }

    if (!sectionEnds.empty()) {  // PlcfSed: CPs, then 12-byte SEDs
        const auto fcSed = static_cast<std::uint32_t>(table.size());
        AppendU32(table, 0);
        for (std::uint32_t c : sectionEnds) AppendU32(table, c);
        table.resize(table.size() + 12 * sectionEnds.size());
        setPair(6, fcSed, static_cast<std::uint32_t>(table.size()) - fcSed);
    }

    const auto fcClx = static_cast<std::uint32_t>(table.size());
    for (std::size_t i = 0; i < prcCount; ++i) {  // Prc: clxt 1, cbGrpprl 3, a grpprl
        table.push_back(0x01);
        table.push_back(0x03);
        table.push_back(0x00);
        table.insert(table.end(), {0x35, 0x08, 0x01});
    }
    table.push_back(0x02);
    AppendU32(table, static_cast<std::uint32_t>(cps.size() * 4 + pieces.size() * 8));
    for (std::uint32_t c : cps) AppendU32(table, c);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        table.push_back(0);
        table.push_back(0);
        AppendU32(table, pieces[i].compressed ? (fcs[i] * 2) | 0x40000000u : fcs[i]);
        table.push_back(0);
        table.push_back(0);
    }
    setPair(kPairClx, fcClx, static_cast<std::uint32_t>(table.size()) - fcClx);
    return doc;
}

}  // namespace tagloom::doc::test
