// The ".rul" rule-set file: 357 CR LF lines at fixed line numbers, read and written here.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rules/RuleSet.h"

namespace tagloom {

// A rule-set file that cannot be read or written: which file, which line (0 when the failure
// belongs to no line) and what is wrong there.
class RuleFileError : public std::runtime_error {
public:
    RuleFileError(const std::string& file, int line, const std::string& reason);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    int line_;
    std::string reason_;
};

inline constexpr int kRuleFileLines = 357;
// Larger files are refused unread: a real rule file is a few KiB.
inline constexpr std::uintmax_t kMaxRuleFileSize = std::uintmax_t{1} << 20;

// The 357 lines of the file as UTF-8 text, each ended by CR LF. Throws RuleFileError when a
// text holds a line break (the file has no escaping, so it would shift every later line).
std::string FormatRuleFile(const RuleSet& rules, const std::string& fileName = "rule set");

// The file's bytes: Windows-1252 when every text has a code there, so that older tools read
// the file; UTF-8 otherwise, so that nothing is lost.
std::string EncodeRuleFile(std::string_view utf8Text);

// The file's bytes as UTF-8: valid UTF-8 holding a non-ASCII byte is taken as UTF-8 (a
// leading byte-order mark is dropped), anything else as Windows-1252.
std::string DecodeRuleFile(std::string_view bytes);

// Applies the file's content (bytes in either encoding, CR LF or LF line ends) to `rules`
// as the load command does: the tail's switch-on-only flags keep what `rules` holds.
// On failure throws RuleFileError naming fileName, the line and what was expected there,
// and `rules` is left as it was.
void ParseRuleFile(std::string_view bytes, const std::string& fileName, RuleSet& rules);

// Reads the file at path into `rules` and sets txtRuleset to path; all or nothing.
// Throws RuleFileError (unreadable or malformed file). Reading the template that the file
// names is the caller's step (LoadRulesAndTemplate in app/Commands.h).
void LoadRuleFile(const std::string& path, RuleSet& rules);

// Writes the file at path, replacing an existing one atomically (a temporary file beside
// it, then a rename), and sets txtRuleset to path. Throws RuleFileError; on failure an
// existing file at path stays as it was.
void SaveRuleFile(const std::string& path, RuleSet& rules);

}  // namespace tagloom
