#include "convert/InlineMarkers.h"

namespace tagloom {

// Placeholder until the marking stage lands: the text passes unmarked.
std::string MarkInlineMarkup(const WordDocument&, std::int64_t, const RuleSet&,
                             std::string_view rawText) {
    return std::string(rawText);
}

}  // namespace tagloom
