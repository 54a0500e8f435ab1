#include "source/doc/props/Stylesheet.h"

#include "base/Bytes.h"
#include "base/Utf8.h"
#include "source/SourceError.h"

namespace tagloom::doc {

namespace {

[[noreturn]] void damaged(const std::string& displayName, const std::string& what) {
    throw SourceError(displayName, "the stylesheet is damaged: " + what);
}

// [MS-DOC] STD inside its LPStd: Stdf (StdfBase, perhaps StdfPost2000), xstzName,
// grLPUpxSw.
Style readStd(std::span<const std::uint8_t> std, std::size_t cbStdBase, std::size_t istd,
              const std::string& displayName) {
    const std::string which = "style " + std::to_string(istd);
    if (std.size() < 10 || cbStdBase < 10 || std.size() < cbStdBase + 2) {
        damaged(displayName, which + " is too short for its name");
    }
    Style style;
    style.defined = true;
    style.sti = ReadU16(std, 0) & 0x0FFF;
    const std::uint16_t stkAndBase = ReadU16(std, 2);
    style.stk = stkAndBase & 0x000F;
    style.istdBase = stkAndBase >> 4;
    const std::size_t cupx = ReadU16(std, 4) & 0x000F;

    // xstzName: a count of UTF-16 units, the units, a terminating zero.
    std::size_t pos = cbStdBase;
    const std::size_t cch = ReadU16(std, pos);
    pos += 2;
    if (!FitsIn(pos, 2 * cch, std.size())) damaged(displayName, which + " reaches beyond its name");
    std::u16string name16(cch, u'\0');
    for (std::size_t i = 0; i < cch; ++i)
        name16[i] = static_cast<char16_t>(ReadU16(std, pos + 2 * i));
    style.name = utf8::FromUtf16(name16);
    pos += 2 * cch + 2;  // the terminator, when the STD holds one

    // grLPUpxSw: LPUpx entries, each a 2-byte count and the UPX, padded to an even offset.
    // Which UPX is which follows from the kind: paragraph (PAPX, CHPX), character (CHPX),
    // table (TAPX, PAPX, CHPX), numbering (PAPX).
    if (pos % 2) ++pos;
    for (std::size_t i = 0; i < cupx; ++i) {
        if (!FitsIn(pos, 2, std.size())) break;  // Word leaves trailing empty UPXs out
        const std::size_t cbUpx = ReadU16(std, pos);
        pos += 2;
        if (!FitsIn(pos, cbUpx, std.size()))
            damaged(displayName, which + " reaches beyond its stream");
        const auto upx = std.subspan(pos, cbUpx);
        pos += cbUpx + (cbUpx % 2);
        enum { None, Papx, Chpx } kind = None;
        switch (style.stk) {
            case kStkParagraph:
                kind = i == 0 ? Papx : i == 1 ? Chpx : None;
                break;
            case kStkCharacter:
                kind = i == 0 ? Chpx : None;
                break;
            case kStkTable:
                kind = i == 1 ? Papx : i == 2 ? Chpx : None;
                break;
            case kStkNumbering:
                kind = i == 0 ? Papx : None;
                break;
            default:
                break;
        }
        // UpxPapx begins with the istd of the style; the grpprl follows.
        if (kind == Papx && upx.size() >= 2)
            style.paragraph = ParaDelta::fromGrpprl(upx.subspan(2));
        if (kind == Chpx) style.character = CharDelta::fromGrpprl(upx);
    }
    return style;
}

}  // namespace

std::vector<Style> ReadStylesheet(std::span<const std::uint8_t> table, std::uint32_t fc,
                                  std::uint32_t lcb, const std::string& displayName) {
    std::vector<Style> styles;
    if (lcb == 0) return styles;
    if (!FitsIn(fc, lcb, table.size())) damaged(displayName, "it lies beyond the table stream");
    const auto stsh = table.subspan(fc, lcb);
    if (stsh.size() < 2) damaged(displayName, "its header is cut short");
    const std::size_t cbStshi = ReadU16(stsh, 0);
    if (cbStshi < 4 || !FitsIn(2, cbStshi, stsh.size()))
        damaged(displayName, "its header is cut short");
    // Stshif: cstd, cbSTDBaseInFile (10 in Word 97, 18 with StdfPost2000; others are read the
    // same).
    const std::size_t cstd = ReadU16(stsh, 2);
    const std::size_t cbStdBase = ReadU16(stsh, 4);
    std::size_t pos = 2 + cbStshi;
    // Every LPStd takes at least its 2-byte count, which bounds what cstd may claim.
    if (cstd > (stsh.size() - pos) / 2) damaged(displayName, "it claims more styles than it holds");
    styles.resize(cstd);
    for (std::size_t istd = 0; istd < cstd; ++istd) {
        if (!FitsIn(pos, 2, stsh.size())) {
            damaged(displayName, "style " + std::to_string(istd) + " reaches beyond its stream");
        }
        const std::size_t cbStd = ReadU16(stsh, pos);
        pos += 2;
        if (!FitsIn(pos, cbStd, stsh.size())) {
            damaged(displayName, "style " + std::to_string(istd) + " reaches beyond its stream");
        }
        if (cbStd != 0)
            styles[istd] = readStd(stsh.subspan(pos, cbStd), cbStdBase, istd, displayName);
        pos += cbStd;
    }
    return styles;
}

}  // namespace tagloom::doc
