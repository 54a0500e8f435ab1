// The File Information Block of a Word 6.0 or Word 95 document: a fixed layout at the start of the
// WordDocument stream, which also holds every other structure (there is no table stream).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "source/doc/Fib.h"

namespace tagloom::doc::word6 {

struct Word6Fib {
    // The fields the Word 97 reader shares, with the same meaning. The fc values are offsets
    // into the WordDocument stream; ccpHdd includes the macro subdocument (ccpMcr), which lies
    // between the headers and the annotations.
    Fib fib;
    std::uint16_t chse = 0;  // character set of the text: 0 Windows ANSI, 256 Macintosh
    bool fComplex = false;
    std::uint32_t fcMin = 0, fcMac = 0;          // the text of a file saved in full lies here
    std::uint16_t cpnBteChp = 0, cpnBtePap = 0;  // FKP pages, some maybe not in the bin tables
};

// nFib of the files this reader takes: Word 6.0 wrote 101 (and 103, 104 in some builds and
// Word 95); Word 97 starts at 0x00C0.
bool IsWord6Fib(std::span<const std::uint8_t> wordDocument);

// Reads and checks the FIB. Throws SourceError(displayName, reason) when the stream is too short,
// is no Word 6/95 document, or is encrypted ("is password-protected").
Word6Fib ReadWord6Fib(std::span<const std::uint8_t> wordDocument, const std::string& displayName);

}  // namespace tagloom::doc::word6
