// libFuzzer target for the field module both readers share. The input is a story: 0x13 begins
// a field, 0x14 separates its instruction from its result, 0x15 ends it, other bytes are text
// (UTF-8, possibly broken). The story is walked as the readers walk it, and every instruction
// met is parsed as well; the links must lie inside the text shown so far and never nest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "source/Fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view story(reinterpret_cast<const char*>(data), size);
    tagloom::fields::ParseInstruction(story);
    tagloom::fields::HyperlinkAddress(story);
    tagloom::fields::EquationBaseText(story);

    tagloom::fields::FieldNesting nesting;
    std::string shown;
    std::int64_t length = 0;
    std::size_t openLinks = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = story[i];
        if (c == 0x13) {
            nesting.begin();
        } else if (c == 0x14) {
            const bool before = nesting.openLink() != nullptr;
            nesting.separate({length, shown.size()}, (i & 1) == 0);
            if (!before && nesting.openLink()) ++openLinks;
        } else if (c == 0x15) {
            if (auto ended = nesting.end()) {
                if (ended->shownText) {
                    shown += *ended->shownText;
                    length += static_cast<std::int64_t>(ended->shownText->size());
                }
                if (ended->link) {
                    if (ended->link->start.byte > shown.size() ||
                        ended->link->start.offset > length)
                        __builtin_trap();
                    --openLinks;
                }
            }
        } else if (nesting.hidden()) {
            nesting.instructionText(story.substr(i, 1));
        } else {
            shown += c;
            ++length;
        }
        if (openLinks > 1) __builtin_trap();  // links never nest
        if (nesting.depth() > size) __builtin_trap();
    }
    return 0;
}
