// Finishing the saved tree as text: layout on lines, markers into tags, insert-before.
#pragma once

#include <functional>
#include <string>

#include "rules/RuleSet.h"

namespace tagloom {

// Works on the saved tree (the working text) in place. advanceProgress is called with the
// number of progress steps done: four in all. laidOutAlready: the tree was saved through a
// LayoutWriter, which did the layout the rules ask for.
void PostProcess(std::string& working, const RuleSet& rules,
                 const std::function<void(int)>& advanceProgress = {}, bool laidOutAlready = false);

// Puts element B before every start tag of A; the counter numbers them in text order.
void InsertBefore(std::string& working, const RuleSet& rules);
// The same, with a buffer to build the result in (see ReplaceAll).
void InsertBefore(std::string& working, const RuleSet& rules, std::string& scratch);

}  // namespace tagloom
