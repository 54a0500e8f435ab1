// libFuzzer target for the Word 97-2003 reader: any input reads into a document or fails with a
// SourceError. An input that starts with the OLE2 signature goes through the compound file;
// any other is taken as a 4-byte little-endian length, the WordDocument stream of that length
// and the table stream (the layout of the seeds in fuzz/corpus/doc/), which reaches the
// reader's own structures without the container in between.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/doc/DocReader.h"
#include "source/ole/CompoundFile.h"

namespace {

void check(const tagloom::StoredDocument& document, std::size_t inputSize) {
    // Every character comes from at least one byte of the input.
    if (static_cast<std::size_t>(document.characterCount()) > inputSize + 1) __builtin_trap();
    tagloom::dumpDocument(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    try {
        if (tagloom::ole::CompoundFile::hasSignature(input)) {
            const tagloom::ole::CompoundFile file(std::vector<std::uint8_t>(data, data + size),
                                                  "fuzz.doc");
            check(*tagloom::doc::readDocDocument(file, "fuzz.doc"), size);
            return 0;
        }
        if (size < 4) return 0;
        const std::size_t length = std::min<std::size_t>(
            size - 4, data[0] | (data[1] << 8) | (data[2] << 16) | (std::size_t{data[3]} << 24));
        check(*tagloom::doc::readDocStreams(input.subspan(4, length), input.subspan(4 + length),
                                            "fuzz.doc"),
              size);
    } catch (const tagloom::SourceError&) {
    }
    return 0;
}
