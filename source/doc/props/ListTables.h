// The list tables of a Word 97-2003 document ([MS-DOC] PlfLst with its LVLs, PlfLfo with LFOData).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "source/WordDocument.h"

namespace tagloom::doc {

class ListTables {
public:
    ListTables() = default;
    // Reads PlfLst at [fcLst, fcLst + lcbLst) of the table stream with the LVLs behind it, and
    // PlfLfo at [fcLfo, fcLfo + lcbLfo). A table with lcb 0 is absent. Throws
    // SourceError(displayName, ...) when a table or a list level reaches beyond the stream.
    ListTables(std::span<const std::uint8_t> table, std::uint32_t fcLst, std::uint32_t lcbLst,
               std::uint32_t fcLfo, std::uint32_t lcbLfo, const std::string& displayName);

    // The list of a paragraph with sprmPIlfo ilfo and sprmPIlvl ilvl: type 2 for a bullet level,
    // 3 for any other; level ilvl + 1, at most the list's level count. Type 0 for ilfo 0, an ilfo
    // beyond the LFOs, or an LFO whose lsid names no list.
    ListInfo listInfo(std::uint32_t ilfo, int ilvl) const;

    std::size_t listCount() const { return lists_.size(); }
    std::size_t overrideCount() const { return overrides_.size(); }

private:
    static constexpr std::uint8_t kNfcBullet = 23;  // [MS-OSHARED] MSONFC msonfcBullet

    struct List {
        std::int32_t lsid = 0;
        std::uint8_t levelCount = 0;  // 1 for a simple list, else 9
        std::array<std::uint8_t, 9> nfc{};
    };
    struct Override {
        std::int32_t list = -1;  // index into lists_; -1 when the lsid names no list
        std::array<std::int16_t, 9>
            nfc;  // from LFOLVL.fFormatting; -1 where the list's level holds
    };

    std::vector<List> lists_;
    std::vector<Override> overrides_;  // ilfo 1 is overrides_[0]
};

}  // namespace tagloom::doc
