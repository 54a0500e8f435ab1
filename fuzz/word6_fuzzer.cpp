// libFuzzer target for the Word 6.0 / Word 95 reader: any input reads into a document or fails
// with a SourceError. An input that starts with the OLE2 signature goes through the compound
// file and the .doc reader; any other is the WordDocument stream itself (the seeds in
// fuzz/corpus/word6/), which holds every structure of a Word 6 file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/doc/DocReader.h"
#include "source/doc/word6/Word6Reader.h"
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
        check(*tagloom::doc::word6::readWord6Document(input, "fuzz.doc"), size);
    } catch (const tagloom::SourceError&) {
    }
    return 0;
}
