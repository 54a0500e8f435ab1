// Builds the table-stream and WordDocument structures the property reader reads, byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "source/doc/Fib.h"

namespace tagloom::doc::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
inline void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
inline void SetU32(Bytes& out, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[pos + i] = (v >> (8 * i)) & 0xFF;
}

// One Prl: the sprm and its operand bytes as given.
inline Bytes PrlBytes(std::uint16_t sprm, std::initializer_list<std::uint8_t> operand) {
    Bytes out;
    out.reserve(2 + operand.size());
    PutU16(out, sprm);
    for (std::uint8_t b : operand) out.push_back(b);
    return out;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct StyleSpec {
    std::u16string name;
    std::uint8_t stk = 1;  // 1 paragraph, 2 character
    std::uint16_t base = 0x0FFF;
    std::uint16_t sti = 0x0FFE;
    Bytes papx;  // grpprl of the UpxPapx (the istd is written in front)
    Bytes chpx;
    bool empty = false;  // an empty slot: cbStd 0
};

// An STSH: cbStshi, an 18-byte Stshif plus ftcBi, then one LPStd per style.
inline Bytes BuildStsh(const std::vector<StyleSpec>& styles, std::uint16_t cbStdBase = 10) {
    Bytes out;
    PutU16(out, 20);  // cbStshi
    PutU16(out, static_cast<std::uint16_t>(styles.size()));
    PutU16(out, cbStdBase);
    out.resize(out.size() + 16, 0);  // the rest of Stshif and ftcBi
    for (std::size_t istd = 0; istd < styles.size(); ++istd) {
        const StyleSpec& s = styles[istd];
        if (s.empty) {
            PutU16(out, 0);
            continue;
        }
        Bytes std;
        PutU16(std, s.sti);
        PutU16(std, s.stk | (s.base << 4));
        const int cupx = s.stk == 1 ? 2 : 1;
        PutU16(std, cupx | (0x0FFF << 4));  // istdNext
        PutU16(std, 0);                     // bchUpe
        PutU16(std, 0);                     // grfstd
        std.resize(cbStdBase, 0);
        PutU16(std, static_cast<std::uint16_t>(s.name.size()));
        for (char16_t c : s.name) PutU16(std, c);
        PutU16(std, 0);
        if (std.size() % 2) std.push_back(0);
        const auto upx = [&](const Bytes& body) {
            PutU16(std, static_cast<std::uint16_t>(body.size()));
            std.insert(std.end(), body.begin(), body.end());
            if (body.size() % 2) std.push_back(0);
        };
        if (s.stk == 1) {
            Bytes papx;
            PutU16(papx, static_cast<std::uint16_t>(istd));
            papx.insert(papx.end(), s.papx.begin(), s.papx.end());
            upx(papx);
        }
        upx(s.chpx);
        PutU16(out, static_cast<std::uint16_t>(std.size()));
        out.insert(out.end(), std.begin(), std.end());
    }
    return out;
}

struct CharRunSpec {
    std::uint32_t fcStart, fcEnd;
    Bytes grpprl;  // empty: no CHPX (rgb 0)
};
// A ChpxFkp holding the runs in order, CHPXs packed from the end of the page.
inline Bytes BuildChpxFkp(const std::vector<CharRunSpec>& runs) {
    Bytes page(512, 0);
    const std::size_t crun = runs.size();
    std::size_t top = 511;
    for (std::size_t i = 0; i < crun; ++i) {
        SetU32(page, 4 * i, runs[i].fcStart);
        SetU32(page, 4 * (i + 1), runs[i].fcEnd);
        if (runs[i].grpprl.empty()) continue;
        top = (top - 1 - runs[i].grpprl.size()) & ~std::size_t{1};
        page[top] = static_cast<std::uint8_t>(runs[i].grpprl.size());
        std::copy(runs[i].grpprl.begin(), runs[i].grpprl.end(), page.begin() + top + 1);
        page[(crun + 1) * 4 + i] = static_cast<std::uint8_t>(top / 2);
    }
    page[511] = static_cast<std::uint8_t>(crun);
    return page;
}

struct ParaRunSpec {
    std::uint32_t fcStart, fcEnd;
    std::uint16_t istd = 0;
    Bytes grpprl;
    bool noPapx = false;    // bOffset 0
    bool longForm = false;  // write cb 0 and cb' (the form Word uses for even sizes)
};
// A PapxFkp: rgfc, BxPap entries, PapxInFkp packed from the end of the page.
inline Bytes BuildPapxFkp(const std::vector<ParaRunSpec>& runs) {
    Bytes page(512, 0);
    const std::size_t cpara = runs.size();
    std::size_t top = 511;
    for (std::size_t i = 0; i < cpara; ++i) {
        const ParaRunSpec& r = runs[i];
        SetU32(page, 4 * i, r.fcStart);
        SetU32(page, 4 * (i + 1), r.fcEnd);
        if (r.noPapx) continue;
        Bytes body;
        PutU16(body, r.istd);
        body.insert(body.end(), r.grpprl.begin(), r.grpprl.end());
        Bytes papx;
        if (r.longForm || body.size() % 2 == 0) {
            if (body.size() % 2) body.push_back(0);
            papx.push_back(0);
            papx.push_back(static_cast<std::uint8_t>(body.size() / 2));
        } else {
            papx.push_back(static_cast<std::uint8_t>((body.size() + 1) / 2));
        }
        papx.insert(papx.end(), body.begin(), body.end());
        top = (top - papx.size()) & ~std::size_t{1};
        std::copy(papx.begin(), papx.end(), page.begin() + top);
        page[(cpara + 1) * 4 + i * 13] = static_cast<std::uint8_t>(top / 2);
    }
    page[511] = static_cast<std::uint8_t>(cpara);
    return page;
}

struct ListSpec {
    std::int32_t lsid;
    bool simple = false;
    std::array<std::uint8_t, 9> nfc{};  // 0 decimal, 23 bullet
};
struct LfoSpec {
    std::int32_t lsid;
    std::vector<std::pair<int, std::uint8_t>> nfcOverrides;  // level, nfc (an LFOLVL with an LVL)
};

// One LVL: LVLF with the given nfc, a short grpprlPapx and grpprlChpx, number text "%1.".
inline Bytes BuildLvl(std::uint8_t nfc) {
    Bytes lvl(28, 0);
    lvl[4] = nfc;
    lvl[24] = 3;  // cbGrpprlChpx
    lvl[25] = 4;  // cbGrpprlPapx
    const Bytes papx = PrlBytes(0x840F, {0x68, 0x01}), chpx = PrlBytes(0x0835, {1});
    lvl.insert(lvl.end(), papx.begin(), papx.end());
    lvl.insert(lvl.end(), chpx.begin(), chpx.end());
    PutU16(lvl, 2);  // xst: placeholder for level 1, then "."
    PutU16(lvl, 0);
    PutU16(lvl, '.');
    return lvl;
}

// Appends PlfLst with its LVLs and PlfLfo with LFOData to table; sets the Fib's pairs.
inline void AppendLists(Bytes& table, Fib& fib, const std::vector<ListSpec>& lists,
                        const std::vector<LfoSpec>& lfos) {
    fib.fcPlfLst = static_cast<std::uint32_t>(table.size());
    PutU16(table, static_cast<std::uint16_t>(lists.size()));
    for (const ListSpec& l : lists) {
        PutU32(table, static_cast<std::uint32_t>(l.lsid));
        PutU32(table, 0);                                   // tplc
        for (int i = 0; i < 9; ++i) PutU16(table, 0x0FFF);  // rgistdPara
        table.push_back(l.simple ? 1 : 0);
        table.push_back(0);
    }
    fib.lcbPlfLst = static_cast<std::uint32_t>(table.size() - fib.fcPlfLst);
    for (const ListSpec& l : lists) {
        for (int i = 0; i < (l.simple ? 1 : 9); ++i) {
            const Bytes lvl = BuildLvl(l.nfc[i]);
            table.insert(table.end(), lvl.begin(), lvl.end());
        }
    }
    fib.fcPlfLfo = static_cast<std::uint32_t>(table.size());
    PutU32(table, static_cast<std::uint32_t>(lfos.size()));
    for (const LfoSpec& f : lfos) {
        PutU32(table, static_cast<std::uint32_t>(f.lsid));
        PutU32(table, 0);
        PutU32(table, 0);
        table.push_back(static_cast<std::uint8_t>(f.nfcOverrides.size()));
        table.push_back(0);
        table.push_back(0);
        table.push_back(0);
    }
    for (const LfoSpec& f : lfos) {
        PutU32(table, 0xFFFFFFFF);  // cp
        for (const auto& [level, nfc] : f.nfcOverrides) {
            PutU32(table, 1);                      // iStartAt
            PutU32(table, (level & 0x0F) | 0x20);  // iLvl, fFormatting
            const Bytes lvl = BuildLvl(nfc);
            table.insert(table.end(), lvl.begin(), lvl.end());
        }
    }
    fib.lcbPlfLfo = static_cast<std::uint32_t>(table.size() - fib.fcPlfLfo);
}

// A document's streams: page 0 of WordDocument stands for the FIB, FKP pages follow.
struct DocStreams {
    Fib fib;
    Bytes wordDocument = Bytes(512, 0);
    Bytes table;

    void setStylesheet(const Bytes& stsh) {
        fib.fcStshf = static_cast<std::uint32_t>(table.size());
        fib.lcbStshf = static_cast<std::uint32_t>(stsh.size());
        table.insert(table.end(), stsh.begin(), stsh.end());
    }
    // A bin table over the given FKP pages; each entry's FC range comes from its page.
    void setBinTable(bool paragraphs, const std::vector<Bytes>& pages) {
        Bytes plc;
        std::vector<std::uint32_t> pns;
        for (const Bytes& page : pages) {
            pns.push_back(static_cast<std::uint32_t>(wordDocument.size() / 512));
            wordDocument.insert(wordDocument.end(), page.begin(), page.end());
        }
        for (const Bytes& page : pages) {
            PutU32(plc, page[0] | (page[1] << 8) | (page[2] << 16) | (page[3] << 24));
        }
        const Bytes& last = pages.back();
        const std::size_t n = last[511];
        PutU32(plc, last[4 * n] | (last[4 * n + 1] << 8) | (last[4 * n + 2] << 16) |
                        (last[4 * n + 3] << 24));
        for (std::uint32_t pn : pns) PutU32(plc, pn);
        (paragraphs ? fib.fcPlcfBtePapx : fib.fcPlcfBteChpx) =
            static_cast<std::uint32_t>(table.size());
        (paragraphs ? fib.lcbPlcfBtePapx : fib.lcbPlcfBteChpx) =
            static_cast<std::uint32_t>(plc.size());
        table.insert(table.end(), plc.begin(), plc.end());
    }
};

}  // namespace tagloom::doc::testing
