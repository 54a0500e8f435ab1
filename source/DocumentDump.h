// What a reader understood of a document, in a stable text form for eyes and golden files.
#pragma once

#include <string>

#include "source/WordDocument.h"

namespace tagloom {

// One block per paragraph:
//   [3] style="Heading 1" list=1/2
//     text: Hello\x0bworld
//     run 0+5 bold italic smallcaps underline=1   (only runs with some format)
//     note 4 #1: footnote text
//     link 6+5 "address": display text
// then one line per warning of the reader:
//   warning: the list tables are damaged; no paragraph is in a list
// Control characters and backslashes in texts are escaped as \xNN.
std::string DumpDocument(const WordDocument& document);

}  // namespace tagloom
