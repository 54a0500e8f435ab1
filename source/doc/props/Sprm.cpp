#include "source/doc/props/Sprm.h"

namespace tagloom::doc {

std::size_t SprmOperandSize(std::uint16_t code, std::span<const std::uint8_t> rest) {
    switch (code >> 13) {  // spra, [MS-DOC] Sprm
        case 0:
        case 1:
            return 1;
        case 2:
        case 4:
        case 5:
            return 2;
        case 3:
            return 4;
        case 7:
            return 3;
        default:
            break;
    }
    // spra 6: variable length.
    if (code == sprm::TDefTable) {
        // TDefTableOperand.cb counts the bytes after it, plus one.
        if (rest.size() < 2) return 0;
        const std::size_t cb = ReadU16(rest, 0);
        return cb == 0 ? 2 : cb + 1;
    }
    if (rest.empty()) return 0;
    if (code == sprm::PChgTabs && rest[0] == 255) {
        // PChgTabsOperand with cb 255: the size follows from the counts of the deleted
        // (4 bytes each: position and close tolerance) and added tabs (3 bytes each).
        if (rest.size() < 2) return 0;
        const std::size_t deleted = rest[1];
        const std::size_t addedAt = 2 + 4 * deleted;
        if (rest.size() <= addedAt) return 0;
        return addedAt + 1 + 3 * std::size_t{rest[addedAt]};
    }
    return 1 + std::size_t{rest[0]};
}

}  // namespace tagloom::doc
