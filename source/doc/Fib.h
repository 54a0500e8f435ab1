// The File Information Block of a Word 97-2003 document: where every structure of the file lies.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tagloom::doc {

// [MS-DOC] 2.5.1 Fib, the fields the reader uses. fc values are byte offsets into the table
// stream ("0Table"/"1Table") unless noted, lcb values byte counts; a pair with lcb 0 is absent.
// Pairs beyond the FibRgFcLcb the file actually stores read as 0.
struct Fib {
    // FibBase
    std::uint16_t wIdent = 0;  // 0xA5EC
    std::uint16_t nFib = 0;    // 0x00C1 for Word 97 and later; below 0x00C0 for Word 6/95 and older
    std::uint16_t lid = 0;     // install language of the application that saved the file
    bool fDot = false;
    bool fComplex = false;  // last save was a fast save
    bool fEncrypted = false;
    bool fWhichTblStm = false;  // true: "1Table", false: "0Table"
    bool fObfuscated = false;   // XOR obfuscation (with fEncrypted)
    bool fExtChar = false;
    std::uint32_t lKey = 0;

    // FibRgLw97: character counts of the subdocuments, in this order after the main text
    std::int32_t ccpText = 0;
    std::int32_t ccpFtn = 0;
    std::int32_t ccpHdd = 0;
    std::int32_t ccpAtn = 0;
    std::int32_t ccpEdn = 0;
    std::int32_t ccpTxbx = 0;
    std::int32_t ccpHdrTxbx = 0;

    // FibRgFcLcb97
    std::uint32_t fcStshf = 0, lcbStshf = 0;
    std::uint32_t fcPlcffndRef = 0, lcbPlcffndRef = 0;
    std::uint32_t fcPlcffndTxt = 0, lcbPlcffndTxt = 0;
    std::uint32_t fcPlcfandRef = 0, lcbPlcfandRef = 0;
    std::uint32_t fcPlcfandTxt = 0, lcbPlcfandTxt = 0;
    std::uint32_t fcPlcfSed = 0, lcbPlcfSed = 0;
    std::uint32_t fcPlcfHdd = 0, lcbPlcfHdd = 0;
    std::uint32_t fcPlcfBteChpx = 0, lcbPlcfBteChpx = 0;
    std::uint32_t fcPlcfBtePapx = 0, lcbPlcfBtePapx = 0;
    std::uint32_t fcSttbfFfn = 0, lcbSttbfFfn = 0;
    std::uint32_t fcPlcfFldMom = 0, lcbPlcfFldMom = 0;
    std::uint32_t fcPlcfFldFtn = 0, lcbPlcfFldFtn = 0;
    std::uint32_t fcPlcfFldEdn = 0, lcbPlcfFldEdn = 0;
    std::uint32_t fcSttbfBkmk = 0, lcbSttbfBkmk = 0;
    std::uint32_t fcPlcfBkf = 0, lcbPlcfBkf = 0;
    std::uint32_t fcPlcfBkl = 0, lcbPlcfBkl = 0;
    std::uint32_t fcDop = 0, lcbDop = 0;
    std::uint32_t fcClx = 0, lcbClx = 0;
    std::uint32_t fcPlcfendRef = 0, lcbPlcfendRef = 0;
    std::uint32_t fcPlcfendTxt = 0, lcbPlcfendTxt = 0;
    std::uint32_t fcPlcftxbxTxt = 0, lcbPlcftxbxTxt = 0;
    std::uint32_t fcPlfLst = 0, lcbPlfLst = 0;
    std::uint32_t fcPlfLfo = 0, lcbPlfLfo = 0;
    std::uint32_t fcSttbListNames = 0, lcbSttbListNames = 0;

    const char* tableStreamName() const { return fWhichTblStm ? "1Table" : "0Table"; }
};

// Reads the FIB at the start of the WordDocument stream. Throws SourceError(displayName, reason)
// when the stream is too short for its FIB, is not a Word document, is older than Word 6.0
// (Word 6.0 and Word 95 files are read by source/doc/word6), or is encrypted or obfuscated
// ("is password-protected").
Fib ReadFib(std::span<const std::uint8_t> wordDocument, const std::string& displayName);

}  // namespace tagloom::doc
