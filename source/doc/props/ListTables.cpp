/*
 * Reads the list definitions and list overrides from the table stream into two arrays. For each
 * level, only the number format is kept, so that listInfo can turn a paragraph's ilfo and ilvl
 * into bullet or numbered plus a 1-based level. The constructor first reads each LSTF and walks
 * the LVLs stored behind the PlfLst, mapping each lsid to its list index. It then links each LFO
 * to a list through that map and scans the LFOData for per-level format overrides.
 */
#include "source/doc/props/ListTables.h"

#include <algorithm>

#include "base/Bytes.h"
#include "source/SourceError.h"

namespace tagloom::doc {

namespace {

constexpr std::size_t kLstfSize = 28;
constexpr std::size_t kLvlfSize = 28;
constexpr std::size_t kLfoSize = 16;
constexpr std::size_t kLfoLvlSize = 8;

// Size of the LVL at pos ([MS-DOC] LVL: LVLF, grpprlPapx, grpprlChpx, xst number text), or 0
// when it reaches beyond bytes.
std::size_t lvlSize(std::span<const std::uint8_t> bytes, std::size_t pos) {
    if (!FitsIn(pos, kLvlfSize, bytes.size())) return 0;
    // Byte 24 of the LVLF sizes grpprlChpx and byte 25 grpprlPapx; the xst behind them starts with
    // a count of UTF-16 units, so cbPapx 12, cbChpx 20 and count 3 give 28 + 12 + 20 + 2 + 6 = 68
    // bytes.
    const std::size_t cbChpx = bytes[pos + 24];
    const std::size_t cbPapx = bytes[pos + 25];
    const std::size_t xst = pos + kLvlfSize + cbPapx + cbChpx;
    if (!FitsIn(xst, 2, bytes.size())) return 0;
    const std::size_t size = kLvlfSize + cbPapx + cbChpx + 2 + 2 * std::size_t{ReadU16(bytes, xst)};
    return FitsIn(pos, size, bytes.size()) ? size : 0;
}

}  // namespace

ListTables::ListTables(std::span<const std::uint8_t> table, std::uint32_t fcLst,
                       std::uint32_t lcbLst, std::uint32_t fcLfo, std::uint32_t lcbLfo,
                       const std::string& displayName) {
    const auto damaged = [&](const std::string& what) {
        throw SourceError(displayName, "the list table is damaged: " + what);
    };
    std::unordered_map<std::int32_t, std::int32_t> listByLsid;
    // Below 2 bytes there is no count, so no list is read and every LFO later keeps list -1.
    if (lcbLst >= 2) {
        if (!FitsIn(fcLst, lcbLst, table.size())) damaged("it lies beyond the table stream");
        const std::size_t cLst = ReadU16(table, fcLst);
        // lcbLst is at least 2 here, so the subtraction cannot wrap; lcbLst 58 holds exactly two
        // LSTFs.
        if (cLst * kLstfSize > lcbLst - 2) damaged("it claims more lists than it holds");
        lists_.resize(cLst);
        // The LVLs follow the PlfLst directly, list after list, level after level.
        std::size_t lvl = std::size_t{fcLst} + lcbLst;
        for (std::size_t i = 0; i < cLst; ++i) {
            const std::size_t lstf = fcLst + 2 + i * kLstfSize;
            List& list = lists_[i];
            list.lsid = ReadI32(table, lstf);
            list.levelCount = (table[lstf + 26] & 0x01) ? 1 : 9;  // fSimpleList
            for (std::size_t level = 0; level < list.levelCount; ++level) {
                const std::size_t size = lvlSize(table, lvl);
                if (size == 0) {
                    damaged("list " + std::to_string(i + 1) + " level " +
                            std::to_string(level + 1) + " reaches beyond the table stream");
                }
                // Byte 4 of the LVLF is its nfc; a simple list reads level 0 only, leaving the
                // other eight at 0.
                list.nfc[level] = table[lvl + 4];
                lvl += size;
            }
            // emplace keeps the first list when two share an lsid.
            listByLsid.emplace(list.lsid, static_cast<std::int32_t>(i));
        }
    }
    if (lcbLfo >= 4) {
        if (!FitsIn(fcLfo, lcbLfo, table.size()))
            damaged("the list overrides lie beyond the table stream");
        const auto plf = table.subspan(fcLfo, lcbLfo);
        const std::size_t lfoMac = ReadU32(plf, 0);
        // lcbLfo is at least 4 here, so the subtraction cannot wrap.
        if (lfoMac > (plf.size() - 4) / kLfoSize)
            damaged("it claims more list overrides than it holds");
        overrides_.resize(lfoMac);
        for (std::size_t i = 0; i < lfoMac; ++i) {
            Override& lfo = overrides_[i];
            // -1 marks a level without its own format, so listInfo falls back to the list's.
            lfo.nfc.fill(-1);
            const auto found = listByLsid.find(ReadI32(plf, 4 + i * kLfoSize));
            if (found != listByLsid.end()) lfo.list = found->second;
        }
        // LFOData, one per LFO: a cp, then clfolvl LFOLVLs, each with an LVL when fFormatting
        // is set. Only the number formats matter here; files that cut this part short keep the
        // formats of their lists.
        std::size_t pos = 4 + lfoMac * kLfoSize;
        for (std::size_t i = 0; i < lfoMac; ++i) {
            const std::size_t clfolvl = plf[4 + i * kLfoSize + 12];
            if (!FitsIn(pos, 4, plf.size())) break;
            pos += 4;
            bool cut = false;
            for (std::size_t k = 0; k < clfolvl && !cut; ++k) {
                if (!FitsIn(pos, kLfoLvlSize, plf.size())) {
                    cut = true;
                    break;
                }
                const std::uint32_t flags = ReadU32(plf, pos + 4);
                // An ilvl of 9 or more stores nothing, but its LVL is still stepped over to keep
                // pos on the next LFOLVL.
                const std::size_t ilvl = flags & 0x0F;
                pos += kLfoLvlSize;
                if (flags & 0x20) {  // fFormatting: an LVL follows
                    const std::size_t size = lvlSize(plf, pos);
                    if (size == 0) {
                        cut = true;
                        break;
                    }
                    if (ilvl < 9) overrides_[i].nfc[ilvl] = plf[pos + 4];
                    pos += size;
                }
            }
            // Each LFOData starts where the previous one ends, so a cut one ends the scan for all
            // later LFOs.
            if (cut) break;
        }
    }
}

ListInfo ListTables::listInfo(std::uint32_t ilfo, int ilvl) const {
    if (ilfo == 0 || ilfo > overrides_.size()) return {};
    const Override& lfo = overrides_[ilfo - 1];
    if (lfo.list < 0) return {};
    const List& list = lists_[static_cast<std::size_t>(lfo.list)];
    // ilvl 4 on a simple list clamps to level 0 and reports level 1.
    const int level = std::clamp(ilvl, 0, list.levelCount - 1);
    const int nfc = lfo.nfc[level] >= 0 ? lfo.nfc[level] : list.nfc[level];
    return ListInfo{nfc == kNfcBullet ? ListKind::Bullets : ListKind::Numbered, level + 1};
}

}  // namespace tagloom::doc
