#include "source/doc/Fib.h"

#include <algorithm>

#include "base/Bytes.h"
#include "source/SourceError.h"

namespace tagloom::doc {

namespace {

constexpr std::uint16_t kWordIdent = 0xA5EC;
constexpr std::uint16_t kNFibWord97 = 0x00C0;  // Word 97 betas wrote 0x00C0, Word 97 on 0x00C1
constexpr std::size_t kFibBaseSize = 32;

}  // namespace

Fib ReadFib(std::span<const std::uint8_t> wordDocument, const std::string& displayName) {
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    if (wordDocument.size() < kFibBaseSize + 2)
        fail("the WordDocument stream is too short for its file information block");

    Fib fib;
    // [MS-DOC] 2.5.2 FibBase
    fib.wIdent = ReadU16(wordDocument, 0);
    fib.nFib = ReadU16(wordDocument, 2);
    fib.lid = ReadU16(wordDocument, 6);
    const std::uint16_t flags = ReadU16(wordDocument, 10);
    fib.fDot = flags & 0x0001;
    fib.fComplex = flags & 0x0004;
    fib.fEncrypted = flags & 0x0100;
    fib.fWhichTblStm = flags & 0x0200;
    fib.fExtChar = flags & 0x1000;
    fib.fObfuscated = flags & 0x8000;
    fib.lKey = ReadU32(wordDocument, 14);

    if (fib.wIdent != kWordIdent) {
        // Word 2 (0xA59B) and Word for DOS/Mac 1 to 5 carry other magic numbers.
        if (fib.wIdent == 0xA59B || fib.wIdent == 0xA59C || fib.wIdent == 0xA5DC)
            fail("is a Word document older than Word 6.0, which is not supported");
        fail("the WordDocument stream is not a Word document (no Word identifier in its header)");
    }
    // Word 6.0 and Word 95 files (wIdent 0xA5DC) go to their own reader before this one.
    if (fib.nFib < kNFibWord97)
        fail("the file information block gives an unknown Word version (nFib " +
             std::to_string(fib.nFib) + ")");
    if (fib.fEncrypted || fib.fObfuscated) fail("is password-protected");

    // [MS-DOC] 2.5.1 Fib: csw, FibRgW97, cslw, FibRgLw97, cbRgFcLcb, FibRgFcLcbBlob. Each part
    // is read with the length the file gives, so that newer and older writers both fit.
    std::size_t pos = kFibBaseSize;
    const std::size_t csw = ReadU16(wordDocument, pos);
    pos += 2 + csw * 2;
    if (pos + 2 > wordDocument.size()) fail("the file information block is truncated (FibRgW97)");
    const std::size_t cslw = ReadU16(wordDocument, pos);
    pos += 2;
    const std::size_t rgLw = pos;
    if (rgLw + cslw * 4 + 2 > wordDocument.size())
        fail("the file information block is truncated (FibRgLw97)");
    auto lw = [&](std::size_t index) -> std::int32_t {
        return index < cslw ? static_cast<std::int32_t>(ReadU32(wordDocument, rgLw + index * 4))
                            : 0;
    };
    fib.ccpText = lw(3);
    fib.ccpFtn = lw(4);
    fib.ccpHdd = lw(5);
    fib.ccpAtn = lw(7);
    fib.ccpEdn = lw(8);
    fib.ccpTxbx = lw(9);
    fib.ccpHdrTxbx = lw(10);
    pos = rgLw + cslw * 4;
    const std::size_t cbRgFcLcb = ReadU16(wordDocument, pos);  // count of fc/lcb pairs
    pos += 2;
    const std::size_t pairsPresent = std::min(cbRgFcLcb, (wordDocument.size() - pos) / 8);
    if (pairsPresent < cbRgFcLcb) fail("the file information block is truncated (FibRgFcLcb)");
    const std::size_t rgFcLcb = pos;

    // [MS-DOC] 2.5.5 FibRgFcLcb97: index of each pair in the blob.
    auto pair = [&](std::size_t index, std::uint32_t& fc, std::uint32_t& lcb) {
        if (index >= pairsPresent) return;
        fc = ReadU32(wordDocument, rgFcLcb + index * 8);
        lcb = ReadU32(wordDocument, rgFcLcb + index * 8 + 4);
    };
    pair(1, fib.fcStshf, fib.lcbStshf);
    pair(2, fib.fcPlcffndRef, fib.lcbPlcffndRef);
    pair(3, fib.fcPlcffndTxt, fib.lcbPlcffndTxt);
    pair(4, fib.fcPlcfandRef, fib.lcbPlcfandRef);
    pair(5, fib.fcPlcfandTxt, fib.lcbPlcfandTxt);
    pair(6, fib.fcPlcfSed, fib.lcbPlcfSed);
    pair(11, fib.fcPlcfHdd, fib.lcbPlcfHdd);
    pair(12, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx);
    pair(13, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
    pair(15, fib.fcSttbfFfn, fib.lcbSttbfFfn);
    pair(16, fib.fcPlcfFldMom, fib.lcbPlcfFldMom);
    pair(18, fib.fcPlcfFldFtn, fib.lcbPlcfFldFtn);
    pair(21, fib.fcSttbfBkmk, fib.lcbSttbfBkmk);
    pair(22, fib.fcPlcfBkf, fib.lcbPlcfBkf);
    pair(23, fib.fcPlcfBkl, fib.lcbPlcfBkl);
    pair(31, fib.fcDop, fib.lcbDop);
    pair(33, fib.fcClx, fib.lcbClx);
    pair(46, fib.fcPlcfendRef, fib.lcbPlcfendRef);
    pair(47, fib.fcPlcfendTxt, fib.lcbPlcfendTxt);
    pair(48, fib.fcPlcfFldEdn, fib.lcbPlcfFldEdn);
    pair(56, fib.fcPlcftxbxTxt, fib.lcbPlcftxbxTxt);
    pair(73, fib.fcPlfLst, fib.lcbPlfLst);
    pair(74, fib.fcPlfLfo, fib.lcbPlfLfo);
    pair(91, fib.fcSttbListNames, fib.lcbSttbListNames);

    if (fib.ccpText < 0 || fib.ccpFtn < 0 || fib.ccpHdd < 0 || fib.ccpAtn < 0 || fib.ccpEdn < 0 ||
        fib.ccpTxbx < 0 || fib.ccpHdrTxbx < 0)
        fail("the file information block gives a negative text length");
    return fib;
}

}  // namespace tagloom::doc
