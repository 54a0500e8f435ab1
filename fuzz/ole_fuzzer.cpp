// libFuzzer target for the compound file reader: any input opens, lists and reads its streams
// or fails with a SourceError, and no stream comes out larger than the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "source/SourceError.h"
#include "source/ole/CompoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tagloom::ole::CompoundFile file(std::vector<std::uint8_t>(data, data + size),
                                              "fuzz.doc");
        for (const auto& name : file.streamNames()) {
            if (!file.hasStream(name)) __builtin_trap();  // a listed name must be found
            try {
                if (file.readStream(name).size() > size) __builtin_trap();
            } catch (const tagloom::SourceError&) {
            }
        }
        file.hasStream("WordDocument");
    } catch (const tagloom::SourceError&) {
    }
    return 0;
}
