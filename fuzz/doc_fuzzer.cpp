// libFuzzer target for the Word 97-2003 reader: any input reads into a document or fails with a
// SourceError. An input that starts with the OLE2 signature goes through the compound file;
// any other is taken as a 4-byte little-endian length, the WordDocument stream of that length
// and the table stream (the layout of the seeds in fuzz/corpus/doc/), which reaches the
// reader's own structures without the container in between.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "DocInput.h"
#include "source/doc/DocReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tagloom::fuzzing::ReadDocInput(
        std::span<const std::uint8_t>(data, size),
        [](std::span<const std::uint8_t> input) -> std::unique_ptr<tagloom::StoredDocument> {
            if (input.size() < 4) return nullptr;
            const std::size_t length = std::min<std::size_t>(
                input.size() - 4,
                input[0] | (input[1] << 8) | (input[2] << 16) | (std::size_t{input[3]} << 24));
            return tagloom::doc::ReadDocStreams(input.subspan(4, length), input.subspan(4 + length),
                                                "fuzz.doc");
        });
    return 0;
}
