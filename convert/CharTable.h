// Named entities for listed characters of the output ("char_conversion_table.txt").
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace tagloom {

inline constexpr const char* kCharTableFile = "char_conversion_table.txt";

struct CharTableEntry {
    std::string entityName;
    long code = 0;
};

struct CharTable {
    std::vector<CharTableEntry> entries;  // in file order; records that cannot be read are left out
    std::vector<int> skippedLines;        // 1-based numbers of the lines that could not be read
};

// The entity table a run applies: the table read from its file, or why it could not be read.
struct EntityTable {
    CharTable table;
    std::string problem;  // not empty: the run stops with it and writes nothing
};

// Reads and parses the table file; a file that cannot be read gives the problem to report.
EntityTable LoadEntityTable(const std::filesystem::path& file);

// Records of three comma-separated fields (a field may be in double quotes): entity name,
// decimal code point, a comment. Lines ending in CR LF, CR or LF.
CharTable ParseCharTable(const std::string& content);

// Replaces every character whose code (128 and up) the table lists by "&" + name + ";";
// the first record for a code wins. Codes below 128 change nothing.
void ApplyCharTable(std::string& working, const CharTable& table);

}  // namespace tagloom
