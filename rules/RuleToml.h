// The readable rule-set file: what a ".rul" holds, in TOML, by name instead of by line.
#pragma once

#include <string>
#include <string_view>

#include "rules/RuleSet.h"

namespace tagloom {

// True when the first line of text that is neither blank nor a comment opens a TOML table
// ("[...") or sets a key ("name = ..."); the first line of a ".rul" is a bare element name.
bool StartsLikeToml(std::string_view text);

// The TOML text of what a ".rul" written from rules holds, value for value: the footnote
// tag only while footnotes are on, each level as its number, every flag as true or false.
// Styles come in row order, keyed by style name; rows that no style name can key (an empty
// name, or one an earlier row holds) follow as [[extra_rows]].
std::string FormatRuleToml(const RuleSet& rules);

// How the stored texts "dummy3" (footnote tag) and "dummy4" (footnote number attribute)
// are taken: as the empty text they stand for when loading, as they are when converting.
enum class StoredPlaceholders { Resolve, Keep };

// Reads a TOML rule file into rules. Every stored setting comes from the file, or from the
// defaults where the file leaves its key out; rows the file does not fill are empty.
// chkMergeTags and txtRuleset keep their values. Throws RuleFileError naming fileName, the
// line and column and the key; rules is then left as it was.
void ParseRuleToml(std::string_view text, const std::string& fileName, RuleSet& rules,
                   StoredPlaceholders placeholders = StoredPlaceholders::Resolve);

}  // namespace tagloom
