// Word 6.0 FIB offsets, as Word 6.0 and Word 95 write them (the file format notes of Word 6.0;
// [MS-DOC] keeps FibBase, which is the same for the first 32 bytes).
#include "source/doc/word6/Word6Fib.h"

#include "base/Bytes.h"
#include "source/SourceError.h"

namespace tagloom::doc::word6 {

namespace {

constexpr std::uint16_t kWord6Ident = 0xA5DC;
constexpr std::uint16_t kNFibFirst = 101;
constexpr std::uint16_t kNFibWord97 = 0x00C0;
// The last pair read starts at 546 and takes 8 bytes, so 546 + 8 = 554. Once the size check below
// passes, every fixed-offset read in ReadWord6Fib stays inside the stream.
constexpr std::size_t kFibSize = 554;  // up to the last fc/lcb pair this reader uses

}  // namespace

// Four bytes are needed for wIdent and nFib. A shorter stream gives false instead of a read past
// its end.
bool IsWord6Fib(std::span<const std::uint8_t> wordDocument) {
    if (wordDocument.size() < 4) return false;
    const std::uint16_t ident = ReadU16(wordDocument, 0);
    const std::uint16_t nFib = ReadU16(wordDocument, 2);
    // Only an nFib from 101 up to, but not including, 0x00C0 counts, so a FIB carrying the Word 6
    // ident with a Word 97 nFib is refused here.
    return ident == kWord6Ident && nFib >= kNFibFirst && nFib < kNFibWord97;
}

// Refuses, in order, a foreign FIB, a short stream, an encrypted file and negative character
// counts. The fc/lcb pairs are copied as stored, and nothing here checks them against any stream.
Word6Fib ReadWord6Fib(std::span<const std::uint8_t> wordDocument, const std::string& displayName) {
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    if (!IsWord6Fib(wordDocument))
        fail("the WordDocument stream is not a Word 6.0 or Word 95 document");
    if (wordDocument.size() < kFibSize)
        fail("the WordDocument stream is too short for its file information block");
    const auto u16 = [&](std::size_t pos) { return ReadU16(wordDocument, pos); };
    const auto u32 = [&](std::size_t pos) { return ReadU32(wordDocument, pos); };

    Word6Fib w;
    Fib& fib = w.fib;
    fib.wIdent = u16(0);
    fib.nFib = u16(2);
    fib.lid = u16(6);
    const std::uint16_t flags = u16(10);
    fib.fDot = flags & 0x0001;
    fib.fComplex = w.fComplex = flags & 0x0004;
    fib.fEncrypted = flags & 0x0100;
    fib.lKey = u32(14);
    // Refused only after fEncrypted and lKey are filled in, but before anything past offset 16 is
    // read.
    if (fib.fEncrypted) fail("is password-protected");
    w.chse = u16(20);
    w.fcMin = u32(24);
    w.fcMac = u32(28);

    // Counts are read as signed, so a stored value with its top bit set, such as 0x80000000,
    // becomes negative and is refused below.
    const auto ccp = [&](std::size_t pos) { return static_cast<std::int32_t>(u32(pos)); };
    fib.ccpText = ccp(52);
    fib.ccpFtn = ccp(56);
    const std::int32_t ccpHdd = ccp(60), ccpMcr = ccp(64);
    fib.ccpAtn = ccp(68);
    fib.ccpEdn = ccp(72);
    fib.ccpTxbx = ccp(76);
    fib.ccpHdrTxbx = ccp(80);
    if (fib.ccpText < 0 || fib.ccpFtn < 0 || ccpHdd < 0 || ccpMcr < 0 || fib.ccpAtn < 0 ||
        fib.ccpEdn < 0 || fib.ccpTxbx < 0 || fib.ccpHdrTxbx < 0)
        fail("the file information block gives a negative text length");
    // The sum is taken in 64 bits, so 0x40000000 + 0x40000000 = 0x80000000 is caught instead of
    // overflowing int32.
    if (static_cast<std::int64_t>(ccpHdd) + ccpMcr > 0x7FFFFFFF)
        fail("the file information block gives an impossible text length");
    fib.ccpHdd = ccpHdd + ccpMcr;

    // Each pair is a 4-byte fc followed by a 4-byte lcb. The gaps between the offsets below are
    // pairs this reader skips.
    const auto pair = [&](std::size_t pos, std::uint32_t& fc, std::uint32_t& lcb) {
        fc = u32(pos);
        lcb = u32(pos + 4);
    };
    pair(96, fib.fcStshf, fib.lcbStshf);
    pair(104, fib.fcPlcffndRef, fib.lcbPlcffndRef);
    pair(112, fib.fcPlcffndTxt, fib.lcbPlcffndTxt);
    pair(120, fib.fcPlcfandRef, fib.lcbPlcfandRef);
    pair(128, fib.fcPlcfandTxt, fib.lcbPlcfandTxt);
    pair(136, fib.fcPlcfSed, fib.lcbPlcfSed);
    pair(176, fib.fcPlcfHdd, fib.lcbPlcfHdd);
    pair(184, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx);
    pair(192, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
    pair(208, fib.fcSttbfFfn, fib.lcbSttbfFfn);
    pair(216, fib.fcPlcfFldMom, fib.lcbPlcfFldMom);
    pair(232, fib.fcPlcfFldFtn, fib.lcbPlcfFldFtn);
    pair(256, fib.fcSttbfBkmk, fib.lcbSttbfBkmk);
    pair(264, fib.fcPlcfBkf, fib.lcbPlcfBkf);
    pair(272, fib.fcPlcfBkl, fib.lcbPlcfBkl);
    pair(336, fib.fcDop, fib.lcbDop);
    pair(352, fib.fcClx, fib.lcbClx);
    // These two are 2-byte counts that sit between the pairs, not fc/lcb pairs themselves.
    w.cpnBteChp = u16(398);
    w.cpnBtePap = u16(400);
    pair(466, fib.fcPlcfendRef, fib.lcbPlcfendRef);
    pair(474, fib.fcPlcfendTxt, fib.lcbPlcfendTxt);
    pair(482, fib.fcPlcfFldEdn, fib.lcbPlcfFldEdn);
    pair(546, fib.fcPlcftxbxTxt, fib.lcbPlcftxbxTxt);
    return w;
}

}  // namespace tagloom::doc::word6
