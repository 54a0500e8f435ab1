// libFuzzer target for the Word 6.0 / Word 95 reader and the Word for Windows 2.0 reader: any
// input reads into a document or fails with a SourceError. An input that starts with the OLE2
// signature goes through the compound file and the .doc reader; one that starts with the Word 2.0
// FIB is a whole Word 2.0 file; any other is the WordDocument stream itself (the seeds in
// fuzz/corpus/word6/), which holds every structure of a Word 6 file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "DocInput.h"
#include "source/doc/word2/Word2Reader.h"
#include "source/doc/word6/Word6Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tagloom::fuzzing::ReadDocInput(
        std::span<const std::uint8_t>(data, size), [](std::span<const std::uint8_t> input) {
            if (tagloom::doc::word2::IsWord2Document(input))
                return tagloom::doc::word2::ReadWord2Document(input, "fuzz.doc");
            return tagloom::doc::word6::ReadWord6Document(input, "fuzz.doc");
        });
    return 0;
}
