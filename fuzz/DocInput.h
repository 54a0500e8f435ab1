// What the .doc fuzz targets share: the checks every document read passes, and the road through
// the compound file and the .doc reader for an input that starts with the OLE2 signature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/StoredDocument.h"
#include "source/doc/DocReader.h"
#include "source/ole/CompoundFile.h"

namespace tagloom::fuzzing {

inline void CheckDocument(const StoredDocument& document, std::size_t inputSize) {
    // Every character comes from at least one byte of the input.
    if (static_cast<std::size_t>(document.characterCount()) > inputSize + 1) __builtin_trap();
    DumpDocument(document);
}

// Reads input as a compound file when it has the OLE2 signature, otherwise by readStreams(input)
// (a null document when the input is too short for it); every document read is checked, and a
// SourceError ends the read as the refusal it is.
template <typename ReadStreams>
void ReadDocInput(std::span<const std::uint8_t> input, ReadStreams&& readStreams) {
    try {
        if (ole::CompoundFile::hasSignature(input)) {
            const ole::CompoundFile file(std::vector<std::uint8_t>(input.begin(), input.end()),
                                         "fuzz.doc");
            CheckDocument(*doc::ReadDocDocument(file, "fuzz.doc"), input.size());
            return;
        }
        const std::unique_ptr<StoredDocument> document = readStreams(input);
        if (document) CheckDocument(*document, input.size());
    } catch (const SourceError&) {
    }
}

}  // namespace tagloom::fuzzing
