// The output of the current rules for a few paragraphs of the analysed document, computed
// without touching any file: what the window's preview shows while the rules are edited.
#pragma once

#include <cstdint>
#include <string>

#include "app/MainState.h"

namespace tagloom {

struct PreviewResult {
    std::string output;      // the text a run would write for these paragraphs, without template
    std::string error;       // why the run stopped (a style without a rule, a bad name); else empty
    std::int64_t first = 0;  // the paragraphs shown, 1-based; last < first when none
    std::int64_t last = 0;
};

// Converts paragraphs first .. first + count - 1 (clamped to the document) as a run would,
// with state's rules, options and entity table; the template is left out, since it frames
// the whole output. The work grows with count, not with the document's length. state is
// only read; messages the run would show are dropped, a stop is given in error.
PreviewResult PreviewParagraphs(const MainState& state, std::int64_t first, std::int64_t count);

}  // namespace tagloom
