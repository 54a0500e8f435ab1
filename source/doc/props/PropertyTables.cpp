/*
 * Gives the shown form of a stored style name and finds the Prc grpprls of a CLX by index.
 */
#include "source/doc/props/PropertyTables.h"

#include "source/BuiltinStyleNames.h"

namespace tagloom::doc {

std::string ShownStyleName(const std::string& stored, std::uint16_t sti) {
    // User styles and empty names come back unchanged; for built-in styles only the text before
    // the first comma goes through DisplayStyleName, and the comma and aliases are appended as
    // stored.
    if (sti == kStiUser || stored.empty()) return stored;
    const std::size_t comma = stored.find(',');
    const std::string shown = DisplayStyleName(std::string_view(stored).substr(0, comma));
    return comma == std::string::npos ? shown : shown + stored.substr(comma);
}

std::span<const std::uint8_t> PrcIndex::grpprl(std::span<const std::uint8_t> clx,
                                               std::size_t igrpprl) const {
    // Rescans only when the span's address or size differs from the last one, caching offsets in
    // the mutable members.
    if (clx_ != clx.data() || clxSize_ != clx.size()) {
        prcs_.clear();
        std::size_t pos = 0;
        // Entries are read while each starts with clxt 0x01; a negative cbGrpprl or one running
        // past the end stops the scan, keeping the entries found so far.
        while (pos + 3 <= clx.size() && clx[pos] == 0x01) {
            const auto cb = static_cast<std::int16_t>(ReadU16(clx, pos + 1));
            if (cb < 0 || !FitsIn(pos + 3, static_cast<std::size_t>(cb), clx.size())) break;
            prcs_.emplace_back(static_cast<std::uint32_t>(pos + 3), static_cast<std::uint32_t>(cb));
            pos += 3 + static_cast<std::size_t>(cb);
        }
        clx_ = clx.data();
        clxSize_ = clx.size();
    }
    if (igrpprl >= prcs_.size()) return {};  // names no Prc: nothing to apply
    return clx.subspan(prcs_[igrpprl].first, prcs_[igrpprl].second);
}

}  // namespace tagloom::doc
