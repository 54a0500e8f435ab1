// Builds the WordDocument stream of a small Word 6.0 document in memory: FIB, text, one CHPX and
// one PAPX page, stylesheet, font table, bin tables, notes, sections and (for a fast-saved file)
// the piece table, at the places the Word 6 FIB names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tagloom::doc::word6::test {

inline void Put16(std::vector<std::uint8_t>& b, std::size_t pos, std::uint32_t v) {
    if (b.size() < pos + 2) b.resize(pos + 2);
    b[pos] = v & 0xFF;
    b[pos + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t pos, std::uint32_t v) {
    if (b.size() < pos + 4) b.resize(pos + 4);
    for (int i = 0; i < 4; ++i) b[pos + i] = (v >> (8 * i)) & 0xFF;
}
inline void Add16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, b.size(), v);
}
inline void Add32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put32(b, b.size(), v);
}

// FIB offsets (Word 6.0) for tests that damage the file.
constexpr std::size_t kFibLid = 6;
constexpr std::size_t kFibFlags = 10;
constexpr std::size_t kFibChse = 20;
constexpr std::size_t kFibFcMin = 24;
constexpr std::size_t kFibFcMac = 28;
constexpr std::size_t kFibCcpText = 52;
constexpr std::size_t kFibStshf = 96;
constexpr std::size_t kFibPlcffndRef = 104;
constexpr std::size_t kFibPlcfSed = 136;
constexpr std::size_t kFibBteChpx = 184;
constexpr std::size_t kFibBtePapx = 192;
constexpr std::size_t kFibFfn = 208;
constexpr std::size_t kFibClx = 352;
constexpr std::size_t kFibCpnBteChp = 398;
constexpr std::size_t kTextStart = 768;

struct Style6 {
    std::uint16_t istd = 0;
    std::string name;      // bytes in the document's code page
    std::uint8_t sgc = 1;  // 1 paragraph, 2 character
    std::uint16_t base = 0x0FFF;
    std::uint16_t sti = 0x0FFE;
    std::vector<std::uint8_t> papx;  // grpprl of a paragraph style
    std::vector<std::uint8_t> chpx;  // grpprl
};

struct Run6 {  // character properties of text bytes [start, end)
    std::uint32_t start = 0, end = 0;
    std::vector<std::uint8_t> grpprl;
};

struct Font6 {
    std::string name;
    std::uint8_t chs = 0;
};

struct Notes6 {
    std::vector<std::uint32_t> refCps;   // in the main text
    std::vector<std::uint32_t> textCps;  // in the subdocument, refCps.size() + 1 of them
};

struct Doc6 {
    std::string text;           // all subdocuments, bytes in the code page
    std::uint32_t ccpText = 0;  // 0: all of text
    std::uint32_t ccpFtn = 0;
    std::uint32_t ccpEdn = 0;
    std::uint16_t lid = 0x0409;
    std::uint16_t chse = 0;
    std::vector<Style6> styles;  // by istd; a gap leaves an empty slot
    std::vector<Font6> fonts;
    std::vector<Run6> runs;  // in order, may leave gaps
    // Paragraph properties: istd and grpprl of the paragraph whose mark is at that text offset.
    struct Para {
        std::uint32_t mark = 0;
        std::uint16_t istd = 0;
        std::vector<std::uint8_t> grpprl;
    };
    std::vector<Para> paragraphs;  // by mark, ascending; unnamed paragraphs are Normal
    Notes6 footnotes, endnotes;
    std::vector<std::uint32_t> sectionEnds;  // CPs behind each section
    // A fast-saved file: the text in pieces of these lengths, stored in reverse order, each
    // with its Prm; a Prc array with these grpprls at the start of the CLX.
    bool complex = false;
    std::vector<std::uint32_t> pieceLengths;
    std::vector<std::uint16_t> piecePrms;
    std::vector<std::vector<std::uint8_t>> prcs;
};

inline std::vector<std::uint8_t> Build(const Doc6& d) {
    std::vector<std::uint8_t> s(kTextStart, 0);
    Put16(s, 0, 0xA5DC);
    Put16(s, 2, 101);
    Put16(s, 4, 0xC02D);
    Put16(s, kFibLid, d.lid);
    Put16(s, kFibFlags, d.complex ? 0x0004 : 0);
    Put16(s, 12, 101);
    Put16(s, kFibChse, d.chse);
    const std::uint32_t ccpText = d.ccpText ? d.ccpText : static_cast<std::uint32_t>(d.text.size());
    Put32(s, kFibCcpText, ccpText);
    Put32(s, kFibCcpText + 4, d.ccpFtn);
    Put32(s, kFibCcpText + 20, d.ccpEdn);

    // The text: in order from fcMin, or in pieces stored back to front.
    std::vector<std::uint32_t> pieceFcs;
    if (!d.complex) {
        s.insert(s.end(), d.text.begin(), d.text.end());
    } else {
        std::vector<std::uint32_t> starts;
        std::uint32_t at = 0;
        for (std::uint32_t length : d.pieceLengths) {
            starts.push_back(at);
            at += length;
        }
        pieceFcs.resize(starts.size());
        for (std::size_t i = starts.size(); i-- > 0;) {
            pieceFcs[i] = static_cast<std::uint32_t>(s.size());
            s.insert(s.end(), d.text.begin() + starts[i],
                     d.text.begin() + starts[i] + d.pieceLengths[i]);
        }
    }
    const std::uint32_t fcMac = static_cast<std::uint32_t>(s.size());
    Put32(s, kFibFcMin, kTextStart);
    Put32(s, kFibFcMac, fcMac);
    // The FC of a text offset (properties are keyed by the bytes' place in the stream).
    const auto fcOf = [&](std::uint32_t cp) -> std::uint32_t {
        if (!d.complex) return kTextStart + cp;
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < d.pieceLengths.size(); ++i) {
            if (cp < at + d.pieceLengths[i]) return pieceFcs[i] + (cp - at);
            at += d.pieceLengths[i];
        }
        return fcMac;
    };

    // One CHPX page: every run on its own; the FKP lists FCs in stream order.
    s.resize((s.size() + 511) / 512 * 512, 0);
    const std::uint32_t chpPage = static_cast<std::uint32_t>(s.size() / 512);
    {
        std::vector<std::uint8_t> page(512, 0);
        // Runs in FKP order; a gap between two becomes a run without a CHPX.
        struct Entry {
            std::uint32_t fcStart, fcEnd;
            const std::vector<std::uint8_t>* grpprl;
        };
        std::vector<Entry> entries;
        for (const Run6& r : d.runs) {
            const std::uint32_t from = fcOf(r.start), to = fcOf(r.end - 1) + 1;
            if (!entries.empty() && entries.back().fcEnd < from)
                entries.push_back({entries.back().fcEnd, from, nullptr});
            entries.push_back({from, to, &r.grpprl});
        }
        const std::size_t crun = entries.size();
        std::size_t top = 511;
        for (std::size_t i = 0; i < crun; ++i) {
            Put32(page, 4 * i, entries[i].fcStart);
            if (entries[i].grpprl == nullptr) continue;
            const auto& g = *entries[i].grpprl;
            top = (top - (g.size() + 1)) & ~std::size_t{1};
            page[top] = static_cast<std::uint8_t>(g.size());
            std::copy(g.begin(), g.end(), page.begin() + top + 1);
            page[4 * (crun + 1) + i] = static_cast<std::uint8_t>(top / 2);
        }
        if (crun > 0) Put32(page, 4 * crun, entries.back().fcEnd);
        page[511] = static_cast<std::uint8_t>(crun);
        s.insert(s.end(), page.begin(), page.end());
    }
    // One PAPX page: a paragraph from each mark to the next, in CP order (contiguous FCs
    // for a file saved in full).
    const std::uint32_t papPage = static_cast<std::uint32_t>(s.size() / 512);
    {
        std::vector<std::uint8_t> page(512, 0);
        const std::size_t cpara = d.paragraphs.size();
        std::size_t top = 511;
        std::uint32_t previous = kTextStart;
        for (std::size_t i = 0; i < cpara; ++i) {
            const auto& p = d.paragraphs[i];
            Put32(page, 4 * i, previous);
            previous = fcOf(p.mark) + 1;
            std::vector<std::uint8_t> papx;
            Add16(papx, p.istd);
            papx.insert(papx.end(), p.grpprl.begin(), p.grpprl.end());
            if (papx.size() % 2) papx.push_back(0);
            top = (top - (papx.size() + 1)) & ~std::size_t{1};
            page[top] = static_cast<std::uint8_t>(papx.size() / 2);
            std::copy(papx.begin(), papx.end(), page.begin() + top + 1);
            page[4 * (cpara + 1) + 7 * i] = static_cast<std::uint8_t>(top / 2);
        }
        if (cpara > 0) Put32(page, 4 * cpara, previous);
        page[511] = static_cast<std::uint8_t>(cpara);
        s.insert(s.end(), page.begin(), page.end());
    }
    const auto pair = [&](std::size_t at, const std::vector<std::uint8_t>& data) {
        if (data.empty()) return;
        Put32(s, at, static_cast<std::uint32_t>(s.size()));
        Put32(s, at + 4, static_cast<std::uint32_t>(data.size()));
        s.insert(s.end(), data.begin(), data.end());
    };
    // Bin tables: one page each, answering for all of the text.
    {
        std::vector<std::uint8_t> chp, pap;
        if (!d.runs.empty()) {
            Add32(chp, kTextStart);
            Add32(chp, fcMac);
            Add16(chp, chpPage);
        }
        if (!d.paragraphs.empty()) {
            Add32(pap, kTextStart);
            Add32(pap, fcMac);
            Add16(pap, papPage);
        }
        pair(kFibBteChpx, chp);
        pair(kFibBtePapx, pap);
        Put16(s, kFibCpnBteChp, d.runs.empty() ? 0 : 1);
        Put16(s, kFibCpnBteChp + 2, d.paragraphs.empty() ? 0 : 1);
    }
    // Stylesheet: STSHI (cstd, cbSTDBaseInFile 8), then the STDs.
    if (!d.styles.empty()) {
        std::vector<std::uint8_t> st;
        std::uint16_t cstd = 0;
        for (const Style6& style : d.styles) cstd = std::max<std::uint16_t>(cstd, style.istd + 1);
        Add16(st, 14);
        Add16(st, cstd);
        Add16(st, 8);
        st.resize(2 + 14, 0);
        for (std::uint16_t istd = 0; istd < cstd; ++istd) {
            const Style6* style = nullptr;
            for (const Style6& candidate : d.styles)
                if (candidate.istd == istd) style = &candidate;
            if (style == nullptr) {
                Add16(st, 0);
                continue;
            }
            std::vector<std::uint8_t> std;
            Add16(std, style->sti);
            Add16(std, style->sgc | (style->base << 4));
            Add16(std, (style->sgc == 1 ? 2 : 1) | (istd << 4));
            Add16(std, 0);
            std.push_back(static_cast<std::uint8_t>(style->name.size()));
            std.insert(std.end(), style->name.begin(), style->name.end());
            std.push_back(0);
            const auto upx = [&](const std::vector<std::uint8_t>& data) {
                if (std.size() % 2) std.push_back(0);
                Add16(std, static_cast<std::uint32_t>(data.size()));
                std.insert(std.end(), data.begin(), data.end());
            };
            if (style->sgc == 1) {
                std::vector<std::uint8_t> papx;
                Add16(papx, istd);
                papx.insert(papx.end(), style->papx.begin(), style->papx.end());
                upx(papx);
            }
            upx(style->chpx);
            if (std.size() % 2) std.push_back(0);
            Add16(st, static_cast<std::uint32_t>(std.size()));
            st.insert(st.end(), std.begin(), std.end());
        }
        pair(kFibStshf, st);
    }
    if (!d.fonts.empty()) {
        std::vector<std::uint8_t> ffn(2, 0);
        for (const Font6& font : d.fonts) {
            const std::size_t size = 6 + font.name.size() + 1;
            ffn.push_back(static_cast<std::uint8_t>(size - 1));
            ffn.push_back(0x16);
            Add16(ffn, 400);
            ffn.push_back(font.chs);
            ffn.push_back(0);
            ffn.insert(ffn.end(), font.name.begin(), font.name.end());
            ffn.push_back(0);
        }
        Put16(ffn, 0, static_cast<std::uint32_t>(ffn.size()));
        pair(kFibFfn, ffn);
    }
    const auto notes = [&](const Notes6& n, std::size_t refAt, std::size_t txtAt) {
        if (n.refCps.empty()) return;
        std::vector<std::uint8_t> ref, txt;
        for (std::uint32_t cp : n.refCps) Add32(ref, cp);
        Add32(ref, ccpText + 1);
        for (std::size_t i = 0; i < n.refCps.size(); ++i) Add16(ref, 1);
        for (std::uint32_t cp : n.textCps) Add32(txt, cp);
        pair(refAt, ref);
        pair(txtAt, txt);
    };
    notes(d.footnotes, kFibPlcffndRef, kFibPlcffndRef + 8);
    notes(d.endnotes, 466, 474);
    if (!d.sectionEnds.empty()) {
        std::vector<std::uint8_t> sed;
        Add32(sed, 0);
        for (std::uint32_t cp : d.sectionEnds) Add32(sed, cp);
        for (std::size_t i = 0; i < d.sectionEnds.size(); ++i) {
            Add16(sed, 0);
            Add32(sed, 0xFFFFFFFF);
            Add16(sed, 0);
            Add32(sed, 0);
        }
        pair(kFibPlcfSed, sed);
    }
    if (d.complex) {
        std::vector<std::uint8_t> clx;
        for (const auto& grpprl : d.prcs) {
            clx.push_back(1);
            Add16(clx, static_cast<std::uint32_t>(grpprl.size()));
            clx.insert(clx.end(), grpprl.begin(), grpprl.end());
        }
        clx.push_back(2);
        const std::size_t n = d.pieceLengths.size();
        Add32(clx, static_cast<std::uint32_t>(4 * (n + 1) + 8 * n));
        std::uint32_t at = 0;
        Add32(clx, 0);
        for (std::uint32_t length : d.pieceLengths) Add32(clx, at += length);
        for (std::size_t i = 0; i < n; ++i) {
            Add16(clx, 0);
            Add32(clx, pieceFcs[i]);
            Add16(clx, i < d.piecePrms.size() ? d.piecePrms[i] : 0);
        }
        pair(kFibClx, clx);
    }
    return s;
}

}  // namespace tagloom::doc::word6::test
