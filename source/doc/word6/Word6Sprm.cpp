#include "source/doc/word6/Word6Sprm.h"

#include <array>

#include "base/Bytes.h"

namespace tagloom::doc::word6 {

namespace {

// Operand sizes of the Word 6 sprms: 1, 2, 3, 4, 5 or 12 bytes; kVar for a length byte and that
// many bytes; kVar2 for a two-byte length (the table definitions); kTabs for sprmPChgTabs; kNone
// for codes Word 6 leaves undefined.
constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kVar = 0xFF;
constexpr std::uint8_t kVar2 = 0xFE;
constexpr std::uint8_t kTabs = 0xFD;
constexpr std::uint8_t kEmpty = 0xFC;  // no operand at all

constexpr std::array<std::uint8_t, 256> makeSizes() {
    std::array<std::uint8_t, 256> s{};
    const auto set = [&](int from, int to, std::uint8_t size) {
        for (int i = from; i <= to; ++i) s[static_cast<std::size_t>(i)] = size;
    };
    // Paragraph properties
    set(2, 2, 2);       // sprmPIstd
    set(3, 3, kVar);    // sprmPIstdPermute
    set(4, 11, 1);      // sprmPIncLv1 .. sprmPBrcp
    set(12, 12, kVar);  // sprmPAnld
    set(13, 14, 1);     // sprmPNLvlAnm, sprmPFNoLineNumb
    set(15, 15, kVar);  // sprmPChgTabsPapx
    set(16, 19, 2);     // sprmPDxaRight .. sprmPDxaLeft1
    set(20, 20, 4);     // sprmPDyaLine
    set(21, 22, 2);     // sprmPDyaBefore, sprmPDyaAfter
    set(23, 23, kTabs);
    set(24, 25, 1);     // sprmPFInTable, sprmPTtp
    set(26, 28, 2);     // sprmPDxaAbs, sprmPDyaAbs, sprmPDxaWidth
    set(29, 29, 1);     // sprmPPc
    set(30, 36, 2);     // sprmPBrcTop10 .. sprmPFromText10
    set(37, 37, 1);     // sprmPWr
    set(38, 43, 2);     // sprmPBrcTop .. sprmPBrcBar
    set(44, 44, 1);     // sprmPFNoAutoHyph
    set(45, 49, 2);     // sprmPWHeightAbs .. sprmPDxaFromText
    set(50, 51, 1);     // sprmPFLocked, sprmPFWidowControl
    set(52, 52, kVar);  // sprmPRuler
    // Character properties
    set(65, 67, 1);       // sprmCFStrikeRM, sprmCFRMark, sprmCFFldVanish
    set(68, 68, kVar);    // sprmCPicLocation
    set(69, 69, 2);       // sprmCIbstRMark
    set(70, 70, 4);       // sprmCDttmRMark
    set(71, 71, 1);       // sprmCFData
    set(72, 72, 2);       // sprmCRMReason
    set(73, 73, 3);       // sprmCChse
    set(74, 74, kVar);    // sprmCSymbol
    set(75, 75, 1);       // sprmCFOle2
    set(80, 80, 2);       // sprmCIstd
    set(81, 81, kVar);    // sprmCIstdPermute
    set(82, 82, kVar);    // sprmCDefault
    set(83, 83, kEmpty);  // sprmCPlain
    set(85, 92, 1);       // sprmCFBold .. sprmCFVanish
    set(93, 93, 2);       // sprmCFtc
    set(94, 94, 1);       // sprmCKul
    set(95, 95, 3);       // sprmCSizePos
    set(96, 97, 2);       // sprmCDxaSpace, sprmCLid
    set(98, 98, 1);       // sprmCIco
    set(99, 99, 2);       // sprmCHps
    set(100, 100, 1);     // sprmCHpsInc
    set(101, 101, 2);     // sprmCHpsPos
    set(102, 102, 1);     // sprmCHpsPosAdj
    set(103, 103, kVar);  // sprmCMajority
    set(104, 104, 1);     // sprmCIss
    set(105, 106, kVar);  // sprmCHpsNew50, sprmCHpsInc1
    set(107, 107, 2);     // sprmCHpsKern
    set(108, 108, kVar);  // sprmCMajority50
    set(109, 110, 2);     // sprmCHpsMul, sprmCCondHyhen
    set(117, 119, 1);     // sprmCFSpec, sprmCFObj, sprmPicBrcl
    set(120, 120, kVar);  // sprmPicScale
    set(121, 124, 2);     // sprmPicBrcTop .. sprmPicBrcRight
    // Section properties
    set(131, 132, 1);
    set(133, 133, kVar);  // sprmSOlstAnm
    set(136, 137, 3);
    set(138, 139, 1);
    set(140, 141, 2);
    set(142, 143, 1);
    set(144, 145, 2);
    set(146, 147, 1);
    set(148, 149, 2);
    set(150, 153, 1);
    set(154, 157, 2);
    set(158, 159, 1);
    set(160, 161, 2);
    set(162, 162, 1);
    set(164, 171, 2);
    // Table properties
    set(182, 184, 2);      // sprmTJc, sprmTDxaLeft, sprmTDxaGapHalf
    set(185, 186, 1);      // sprmTFCantSplit, sprmTTableHeader
    set(187, 187, 12);     // sprmTTableBorders
    set(188, 188, kVar2);  // sprmTDefTable10
    set(189, 189, 2);      // sprmTDyaRowHeight
    set(190, 190, kVar2);  // sprmTDefTable
    set(191, 191, kVar);   // sprmTDefTableShd
    set(192, 192, 4);      // sprmTTlp
    set(193, 193, 5);      // sprmTSetBrc
    set(194, 194, 4);      // sprmTInsert
    set(195, 195, 2);      // sprmTDelete
    set(196, 196, 4);      // sprmTDxaCol
    set(197, 198, 2);      // sprmTMerge, sprmTSplit
    set(199, 199, 5);      // sprmTSetBrc10
    set(200, 200, 4);      // sprmTSetShd
    return s;
}

constexpr std::array<std::uint8_t, 256> kSizes = makeSizes();

// The Word 97 sprm that has the same meaning and operand, for the ones CharDelta reads.
std::uint16_t word97Code(std::uint8_t code) {
    switch (code) {
        case sprm6::CFStrikeRM:  // text deleted under revision marks
            return sprm::CFRMarkDel;
        case sprm6::CFOle2:
            return sprm::CFOle2;
        case sprm6::CIstd:
            return sprm::CIstd;
        case sprm6::CFBold:
            return sprm::CFBold;
        case sprm6::CFItalic:
            return sprm::CFItalic;
        case sprm6::CFSmallCaps:
            return sprm::CFSmallCaps;
        case sprm6::CFVanish:
            return sprm::CFVanish;
        case sprm6::CKul:
            return sprm::CKul;
        case sprm6::CFSpec:
            return sprm::CFSpec;
        case sprm6::CFtc:
            return sprm::CRgFtc0;
        default:
            return 0;
    }
}

}  // namespace

std::optional<std::size_t> OperandSize(std::uint8_t code, std::span<const std::uint8_t> rest) {
    const std::uint8_t size = kSizes[code];
    switch (size) {
        case kNone:
            return std::nullopt;
        case kEmpty:
            return 0;
        case kVar:
            if (rest.empty()) return std::nullopt;
            return 1 + std::size_t{rest[0]};
        case kVar2: {
            // The two-byte count covers the bytes after it, plus one.
            if (rest.size() < 2) return std::nullopt;
            const std::size_t cb = ReadU16(rest, 0);
            return cb == 0 ? 2 : cb + 1;
        }
        case kTabs: {
            if (rest.empty()) return std::nullopt;
            if (rest[0] != 255) return 1 + std::size_t{rest[0]};
            // A count of 255: the size follows from the deleted (4 bytes each) and added tabs
            // (3 bytes each).
            if (rest.size() < 2) return std::nullopt;
            const std::size_t addedAt = 2 + 4 * std::size_t{rest[1]};
            if (rest.size() <= addedAt) return std::nullopt;
            return addedAt + 1 + 3 * std::size_t{rest[addedAt]};
        }
        default:
            return size;
    }
}

CharDelta CharDeltaOf(std::span<const std::uint8_t> grpprl) {
    CharDelta out;
    ForEachPrl6(grpprl, [&](const Prl6& prl) {
        if (prl.sprm == sprm6::CPlain) {
            // Word 97's sprmCPlain takes an operand; this one has none.
            static constexpr std::uint8_t kZero[1] = {0};
            out.apply(Prl{sprm::CPlain, kZero});
            return;
        }
        if (prl.sprm == sprm6::CSymbol) {
            // The length byte, the font (2 bytes) and the character (1 byte); Word 97's operand
            // holds the font and a 2-byte character.
            if (prl.operand.size() < 4) return;
            const std::uint8_t operand[4] = {prl.operand[1], prl.operand[2], prl.operand[3], 0};
            out.apply(Prl{sprm::CSymbol, operand});
            return;
        }
        if (prl.operand.empty()) return;
        if (const std::uint16_t code = word97Code(prl.sprm)) out.apply(Prl{code, prl.operand});
    });
    return out;
}

ParaDelta6 ParaDelta6::fromGrpprl(std::span<const std::uint8_t> grpprl) {
    ParaDelta6 out;
    ForEachPrl6(grpprl, [&](const Prl6& prl) {
        switch (prl.sprm) {
            case sprm6::PIstd:
                out.istd = ReadU16(prl.operand, 0);
                break;
            case sprm6::PNLvlAnm:
                out.nLvlAnm = prl.operand[0];
                break;
            case sprm6::PAnld:
                // The length byte, then the ANLD; its first byte is nfc.
                if (prl.operand.size() >= 2) out.anldNfc = prl.operand[1];
                break;
            case sprm6::PFInTable:
                out.inTable = prl.operand[0] != 0 ? 1 : 0;
                break;
            case sprm6::PFTtp:
                out.rowEnd = prl.operand[0] != 0 ? 1 : 0;
                break;
            default:
                break;
        }
    });
    return out;
}

ParaDelta6 ParaDelta6::then(const ParaDelta6& later) const {
    ParaDelta6 out = *this;
    if (later.istd >= 0) out.istd = later.istd;
    if (later.nLvlAnm >= 0) out.nLvlAnm = later.nLvlAnm;
    if (later.anldNfc >= 0) out.anldNfc = later.anldNfc;
    if (later.inTable >= 0) out.inTable = later.inTable;
    if (later.rowEnd >= 0) out.rowEnd = later.rowEnd;
    return out;
}

}  // namespace tagloom::doc::word6
