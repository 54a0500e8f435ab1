// libFuzzer target for the Word 6.0 / Word 95 reader: any input reads into a document or fails
// with a SourceError. An input that starts with the OLE2 signature goes through the compound
// file and the .doc reader; any other is the WordDocument stream itself (the seeds in
// fuzz/corpus/word6/), which holds every structure of a Word 6 file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "DocInput.h"
#include "source/doc/word6/Word6Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tagloom::fuzzing::readDocInput(
        std::span<const std::uint8_t>(data, size), [](std::span<const std::uint8_t> input) {
            return tagloom::doc::word6::readWord6Document(input, "fuzz.doc");
        });
    return 0;
}
