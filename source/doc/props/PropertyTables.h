// What the property sides of Word 97-2003 and of Word 6.0/95 documents keep alike: the styles
// combined with their base chains, the character and paragraph runs sorted by FC with their
// lookups, the reading of CHPX and PAPX pages, and the Prc entries a piece's Prm names. The
// versions differ in the paragraph properties they read (ParaDelta, word6::ParaDelta6) and in
// the byte layouts around these structures, which their own readers handle.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Bytes.h"
#include "source/SourceError.h"
#include "source/doc/props/Formatting.h"
#include "source/doc/props/Properties.h"
#include "source/doc/props/Stylesheet.h"

namespace tagloom::doc {

inline constexpr std::size_t kFkpSize = 512;  // one ChpxFkp or PapxFkp page
inline constexpr std::uint16_t kIstdNormal = 0;
// Default Paragraph Font: the character style of text without sprmCIstd.
inline constexpr std::uint16_t kIstdDefaultFont = 10;

// One entry of a bin table: the FKP's page in the WordDocument stream and the FCs it answers for.
struct BinEntry {
    std::uint32_t pn;
    std::uint32_t fcStart, fcEnd;
};

struct CharRunEntry {
    std::uint32_t fcStart, fcEnd;
    std::uint32_t delta;  // index into PropertyTables::charDeltas
};

template <typename Para>
struct ParaRunEntry {
    std::uint32_t fcStart, fcEnd;
    std::uint16_t istd;
    Para delta;
};

template <typename Entry>
void SortRuns(std::vector<Entry>& runs) {
    const auto byStart = [](const Entry& a, const Entry& b) { return a.fcStart < b.fcStart; };
    if (!std::is_sorted(runs.begin(), runs.end(), byStart))
        std::stable_sort(runs.begin(), runs.end(), byStart);
}

// Index of the run holding fc, or runs.size().
template <typename Entry>
std::size_t FindRun(const std::vector<Entry>& runs, std::uint32_t fc) {
    auto it =
        std::upper_bound(runs.begin(), runs.end(), fc,
                         [](std::uint32_t value, const Entry& e) { return value < e.fcStart; });
    if (it == runs.begin()) return runs.size();
    --it;
    return fc < it->fcEnd ? static_cast<std::size_t>(it - runs.begin()) : runs.size();
}

// The name Word shows for a style: built-in styles are stored under internal names
// ("heading 1") and shown capitalised; aliases after a comma ("heading 1,h1") stay as stored.
std::string ShownStyleName(const std::string& stored, std::uint16_t sti);

// The Prc entries at the start of a CLX (clxt 0x01, cbGrpprl, GrpPrl), which a Prm1 names by
// index; scanned once for each CLX asked about.
class PrcIndex {
public:
    // The grpprl of Prc igrpprl; empty when the CLX has no such Prc.
    std::span<const std::uint8_t> grpprl(std::span<const std::uint8_t> clx,
                                         std::size_t igrpprl) const;

private:
    mutable const std::uint8_t* clx_ = nullptr;
    mutable std::size_t clxSize_ = 0;
    mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> prcs_;  // offset, size
};

template <typename Para>
class PropertyTables {
public:
    explicit PropertyTables(std::string name) : displayName(std::move(name)) {}

    std::string displayName;
    std::vector<BasicStyle<Para>> styles;            // as stored: each style's own deltas
    std::vector<std::string> names;                  // shown names by istd
    std::vector<CharProps> paragraphStyleChar;       // by istd: what a paragraph style gives
    std::vector<CharDelta> characterStyle;           // by istd: a character style's chain, composed
    std::vector<Para> paragraphStyle;                // by istd: a paragraph style's chain, composed
    std::vector<CharDelta> charDeltas{CharDelta{}};  // the CHPXs read; 0 is no formatting
    std::vector<CharRunEntry> charRuns;
    std::vector<ParaRunEntry<Para>> paraRuns;

    bool isStyle(std::uint16_t istd, std::uint8_t stk) const {
        return istd < styles.size() && styles[istd].defined && styles[istd].stk == stk;
    }

    // Combines every style with its base chain once and names it; unnamed(style, istd) names a
    // style whose name is empty. A chain that loops, or names an undefined istd, ends there: the
    // style is read as if it had no further base.
    template <typename Unnamed>
    void resolveStyles(Unnamed&& unnamed) {
        const std::size_t count = styles.size();
        names.assign(count, std::string());
        paragraphStyleChar.assign(count, CharProps{});
        characterStyle.assign(count, CharDelta{});
        paragraphStyle.assign(count, Para{});
        std::vector<CharDelta> chainChar(count);    // the chain's character delta, from its root
        std::vector<std::uint8_t> state(count, 0);  // 0 not yet, 1 on the current chain, 2 done
        std::vector<std::uint16_t> chain;
        for (std::size_t istd = 0; istd < count; ++istd) {
            if (!styles[istd].defined) continue;
            chain.clear();
            std::size_t at = istd;
            while (at < count && styles[at].defined && state[at] == 0) {
                state[at] = 1;
                chain.push_back(static_cast<std::uint16_t>(at));
                at = styles[at].istdBase;
            }
            const bool baseDone = at < count && styles[at].defined && state[at] == 2;
            CharDelta character = baseDone ? chainChar[at] : CharDelta{};
            Para paragraph = baseDone ? paragraphStyle[at] : Para{};
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const BasicStyle<Para>& style = styles[*it];
                character = character.then(style.character);
                paragraph = paragraph.then(style.paragraph);
                chainChar[*it] = character;
                paragraphStyle[*it] = paragraph;
                state[*it] = 2;
            }
        }
        for (std::size_t istd = 0; istd < count; ++istd) {
            const BasicStyle<Para>& style = styles[istd];
            if (!style.defined) continue;
            if (style.stk == kStkCharacter) {
                characterStyle[istd] = chainChar[istd];
                characterStyle[istd].istd = -1;
            } else {
                paragraphStyleChar[istd] = chainChar[istd].applyTo(CharProps{});
            }
            std::string name = ShownStyleName(style.name, style.sti);
            if (name.empty()) name = unnamed(style, istd);
            names[istd] = std::move(name);
        }
    }

    // The name of a paragraph style; Normal's for an istd that names no style.
    const std::string& styleName(std::uint16_t istd) const {
        static const std::string kNormal = "Normal";
        if (istd < styles.size() && styles[istd].defined) return names[istd];
        if (!styles.empty() && styles[kIstdNormal].defined) return names[kIstdNormal];
        return kNormal;
    }

    // The character properties of the paragraph style, with the character style on top
    // (Default Paragraph Font when characterIstd is -1).
    CharProps styleValue(std::uint16_t paragraphIstd, std::int32_t characterIstd) const {
        CharProps props = isStyle(paragraphIstd, kStkParagraph) ? paragraphStyleChar[paragraphIstd]
                          : isStyle(kIstdNormal, kStkParagraph) ? paragraphStyleChar[kIstdNormal]
                                                                : CharProps{};
        const std::uint16_t istd =
            characterIstd >= 0 ? static_cast<std::uint16_t>(characterIstd) : kIstdDefaultFont;
        if (isStyle(istd, kStkCharacter)) props = characterStyle[istd].applyTo(props);
        return props;
    }

    // The paragraph whose mark is the byte at fcMark: its style in istd, and what its style chain
    // and its direct formatting set.
    Para paragraphDelta(std::uint32_t fcMark, std::uint16_t& istd) const {
        Para direct;
        istd = kIstdNormal;
        const std::size_t run = FindRun(paraRuns, fcMark);
        if (run < paraRuns.size()) {
            istd = paraRuns[run].istd;
            direct = paraRuns[run].delta;
        }
        const Para style = isStyle(istd, kStkParagraph)          ? paragraphStyle[istd]
                           : isStyle(kIstdNormal, kStkParagraph) ? paragraphStyle[kIstdNormal]
                                                                 : Para{};
        return style.then(direct);
    }

    // Calls visit(from, to, direct) for the stretches of [fcStart, fcEnd) in order: direct is the
    // delta of the CHPX covering the stretch, nullptr where no FKP covers it.
    template <typename Visit>
    void forEachCharRun(std::uint32_t fcStart, std::uint32_t fcEnd, Visit&& visit) const {
        const auto& runs = charRuns;
        // The first run that may hold fcStart: the last one starting at or before it.
        std::size_t idx = static_cast<std::size_t>(
            std::upper_bound(
                runs.begin(), runs.end(), fcStart,
                [](std::uint32_t value, const CharRunEntry& e) { return value < e.fcStart; }) -
            runs.begin());
        if (idx > 0) --idx;
        std::uint32_t pos = fcStart;
        while (pos < fcEnd) {
            while (idx < runs.size() && runs[idx].fcEnd <= pos) ++idx;
            std::uint32_t end;
            if (idx < runs.size() && runs[idx].fcStart <= pos) {
                end = std::min(runs[idx].fcEnd, fcEnd);
                visit(pos, end, &charDeltas[runs[idx].delta]);
            } else {
                end = idx < runs.size() ? std::min(runs[idx].fcStart, fcEnd) : fcEnd;
                visit(pos, end, static_cast<const CharDelta*>(nullptr));
            }
            pos = end;
        }
    }

    // Runs covering [fcStart, fcEnd), resolved through the paragraph style paragraphIstd, the
    // character style chain and the direct formatting; neighbours alike are joined.
    void charRunsOf(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t paragraphIstd,
                    std::vector<CharRun>& out) const {
        if (fcStart >= fcEnd) return;
        const CharProps plain = styleValue(paragraphIstd, -1);
        const std::size_t firstOut = out.size();
        forEachCharRun(
            fcStart, fcEnd, [&](std::uint32_t from, std::uint32_t to, const CharDelta* direct) {
                CharProps props = plain;  // not covered by any FKP: the styles alone
                if (direct != nullptr)
                    props = direct->applyTo(
                        direct->istd >= 0 ? styleValue(paragraphIstd, direct->istd) : plain);
                if (out.size() > firstOut && out.back().fcEnd == from &&
                    out.back().props == props) {
                    out.back().fcEnd = to;
                } else {
                    out.push_back(CharRun{from, to, props});
                }
            });
    }

    // The runs of one CHPX FKP page (rgfc[crun + 1], rgb[crun] word offsets of the CHPXs with 0
    // for none, crun in the last byte; a CHPX is cb and its grpprl), clipped to the FCs
    // [binStart, binEnd) its bin answers for; read(grpprl) gives a CHPX's delta.
    template <typename ReadDelta>
    void addChpxPage(std::span<const std::uint8_t> fkp, std::uint32_t binStart,
                     std::uint32_t binEnd, std::size_t pn, ReadDelta&& read) {
        const std::size_t crun = fkp[kFkpSize - 1];
        if ((crun + 1) * 4 + crun > kFkpSize - 1) {
            throw SourceError(displayName, "the character property table is damaged: page " +
                                               std::to_string(pn) + " claims " +
                                               std::to_string(crun) + " runs");
        }
        std::array<std::uint32_t, 256> deltaAt{};
        for (std::size_t i = 0; i < crun; ++i) {
            // The bin table decides which page answers for an FC; fast-saved files leave
            // runs on older pages that later pages supersede.
            const std::uint32_t fcStart = std::max(ReadU32(fkp, 4 * i), binStart);
            const std::uint32_t fcEnd = std::min(ReadU32(fkp, 4 * (i + 1)), binEnd);
            const std::uint8_t offset = fkp[(crun + 1) * 4 + i];
            if (fcEnd <= fcStart) continue;
            if (offset != 0 && deltaAt[offset] == 0) {
                const std::size_t at = std::size_t{offset} * 2;
                const std::size_t cb = fkp[at];
                if (at + 1 + cb > kFkpSize - 1) {
                    throw SourceError(displayName,
                                      "the character property table is damaged: a CHPX on page " +
                                          std::to_string(pn) + " reaches beyond its page");
                }
                deltaAt[offset] = static_cast<std::uint32_t>(charDeltas.size());
                charDeltas.push_back(read(fkp.subspan(at + 1, cb)));
            }
            charRuns.push_back({fcStart, fcEnd, offset == 0 ? 0u : deltaAt[offset]});
        }
    }

    // The paragraphs of one PAPX FKP page (rgfc[cpara + 1], rgbx[cpara] of bxSize bytes each
    // starting with the PAPX's word offset, cpara in the last byte), clipped to [binStart,
    // binEnd). papx(at) gives where the istd and grpprl of the PAPX at byte at start and how many
    // bytes they take.
    template <typename PapxBytes>
    void addPapxPage(std::span<const std::uint8_t> fkp, std::uint32_t binStart,
                     std::uint32_t binEnd, std::size_t pn, std::size_t bxSize, PapxBytes&& papx) {
        const std::size_t cpara = fkp[kFkpSize - 1];
        if ((cpara + 1) * 4 + cpara * bxSize > kFkpSize - 1) {
            throw SourceError(displayName, "the paragraph property table is damaged: page " +
                                               std::to_string(pn) + " claims " +
                                               std::to_string(cpara) + " paragraphs");
        }
        for (std::size_t i = 0; i < cpara; ++i) {
            const std::uint32_t fcStart = std::max(ReadU32(fkp, 4 * i), binStart);
            const std::uint32_t fcEnd = std::min(ReadU32(fkp, 4 * (i + 1)), binEnd);
            if (fcEnd <= fcStart) continue;
            ParaRunEntry<Para> run{fcStart, fcEnd, kIstdNormal, Para{}};
            const std::size_t at = std::size_t{fkp[(cpara + 1) * 4 + i * bxSize]} * 2;
            if (at != 0) {
                const auto [start, size] = papx(at);
                if (start + size > kFkpSize - 1) {
                    throw SourceError(displayName,
                                      "the paragraph property table is damaged: a PAPX on page " +
                                          std::to_string(pn) + " reaches beyond its page");
                }
                if (size >= 2) {
                    run.istd = ReadU16(fkp, start);
                    run.delta = Para::fromGrpprl(fkp.subspan(start + 2, size - 2));
                }
            }
            paraRuns.push_back(run);
        }
    }

    // The Prc entries of the CLX, for the Prm1s of the pieces.
    PrcIndex prcs;
};

}  // namespace tagloom::doc
