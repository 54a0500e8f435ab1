// Single property modifiers ([MS-DOC] 2.6): walking a grpprl and the sprms this reader uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/Bytes.h"

namespace tagloom::doc {

// The sprm codes the property side reads; every other sprm is skipped by its size.
namespace sprm {
// Character properties (sgc 2)
inline constexpr std::uint16_t CFRMarkDel = 0x0800;
inline constexpr std::uint16_t CRgFtc0 = 0x4A4F;
inline constexpr std::uint16_t CSymbol = 0x6A09;
inline constexpr std::uint16_t CFOle2 = 0x080A;
inline constexpr std::uint16_t CIstd = 0x4A30;
inline constexpr std::uint16_t CPlain = 0x2A33;
inline constexpr std::uint16_t CFBold = 0x0835;
inline constexpr std::uint16_t CFItalic = 0x0836;
inline constexpr std::uint16_t CFSmallCaps = 0x083A;
inline constexpr std::uint16_t CFVanish = 0x083C;
inline constexpr std::uint16_t CKul = 0x2A3E;
inline constexpr std::uint16_t CFSpec = 0x0855;
// Paragraph properties (sgc 1)
inline constexpr std::uint16_t PIstd = 0x4600;
inline constexpr std::uint16_t PIlvl = 0x260A;
inline constexpr std::uint16_t PIlfo = 0x460B;
inline constexpr std::uint16_t PChgTabs = 0xC615;
inline constexpr std::uint16_t PFInTable = 0x2416;
inline constexpr std::uint16_t PFTtp = 0x2417;
inline constexpr std::uint16_t PFInnerTableCell = 0x244B;
inline constexpr std::uint16_t PFInnerTtp = 0x244C;
inline constexpr std::uint16_t PItap = 0x6649;
inline constexpr std::uint16_t PDtap = 0x664A;
// Table properties (sgc 5)
inline constexpr std::uint16_t TDefTable = 0xD608;
}  // namespace sprm

// Size in bytes of the operand that follows sprm, given the bytes after the sprm; 0 when those
// bytes are too short to tell a variable-length operand's size. spra 6 operands count their
// length byte; sprmTDefTable has a 2-byte length and sprmPChgTabs may use the 255 escape.
std::size_t SprmOperandSize(std::uint16_t sprm, std::span<const std::uint8_t> rest);

// One Prl ([MS-DOC] Prl): a sprm and its operand, the length byte(s) of a variable-length
// operand included. Word 97 sprms are 2 bytes; Word 6's are 1 byte.
template <typename Code>
struct BasicPrl {
    Code sprm = 0;
    std::span<const std::uint8_t> operand;
};

using Prl = BasicPrl<std::uint16_t>;

// Calls visit(const BasicPrl<Code>&) for each Prl of grpprl in order; operandSize(code, rest)
// gives the size of the operand behind a sprm, or nullopt when it cannot be told. An unknown sprm
// or a Prl cut short by the end of the grpprl ends the walk: Word writes padding and truncated
// tails into some grpprls.
template <typename Code, typename OperandSize, typename Visit>
void WalkGrpprl(std::span<const std::uint8_t> grpprl, OperandSize&& operandSize, Visit&& visit) {
    static_assert(sizeof(Code) == 1 || sizeof(Code) == 2);
    std::size_t pos = 0;
    while (grpprl.size() - pos >= sizeof(Code)) {
        Code code;
        if constexpr (sizeof(Code) == 2) {
            code = ReadU16(grpprl, pos);
        } else {
            code = grpprl[pos];
        }
        pos += sizeof(Code);
        const auto rest = grpprl.subspan(pos);
        const std::optional<std::size_t> size = operandSize(code, rest);
        if (!size || *size > rest.size()) return;
        visit(BasicPrl<Code>{code, rest.first(*size)});
        pos += *size;
    }
}

// Calls visit(const Prl&) for each Prl of a Word 97 grpprl in order.
template <typename Visit>
void ForEachPrl(std::span<const std::uint8_t> grpprl, Visit&& visit) {
    WalkGrpprl<std::uint16_t>(
        grpprl,
        [](std::uint16_t code, std::span<const std::uint8_t> rest) -> std::optional<std::size_t> {
            const std::size_t size = SprmOperandSize(code, rest);
            if (size == 0) return std::nullopt;
            return size;
        },
        std::forward<Visit>(visit));
}

}  // namespace tagloom::doc
