// Field instructions of a Word 97-2003 document: what a HYPERLINK field points at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tagloom::doc {

// The field type, the instruction's first word, in upper case ("HYPERLINK"); empty when none.
std::string fieldType(std::u16string_view instruction);

// For a HYPERLINK instruction, the address in UTF-8: the target, then "#" and the bookmark of a
// \l switch ("#bookmark" alone for a link inside the document). Quoted arguments may hold "\\"
// for a backslash and "\"" for a quote. nullopt for other fields and links without a target.
std::optional<std::string> hyperlinkAddress(std::u16string_view instruction);

// For an EQ field that sets text over a base (\o, as Word writes phonetic guides:
// EQ \* jc2 \o\ad(\s\up 10(ruby),base)), the base text Word shows; nullopt otherwise. EQ fields
// store no result, so this is the only text they have.
std::optional<std::u16string> equationBaseText(std::u16string_view instruction);

}  // namespace tagloom::doc
