// The ".rul" rule-set file: 357 CR LF lines at fixed line numbers, read and written here.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rules/RuleSet.h"

namespace tagloom {

// A rule-set file that cannot be read or written: which file, which line and column (0 when
// the failure belongs to none) and what is wrong there.
class RuleFileError : public std::runtime_error {
public:
    RuleFileError(const std::string& file, int line, const std::string& reason, int column = 0);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    int line_;
    int column_;
    std::string reason_;
};

// The two forms of a rule-set file: the ".rul" of 357 positional lines, and the readable
// TOML file (rules/RuleToml.h) that holds the same values by name.
enum class RuleFileForm { Rul, Toml };

// The form of a file's content: a ".rul" when its lines are laid out as one (the switches
// of lines 3 and 8 and the first row's level are numbers), TOML when it starts as TOML
// does, a ".rul" otherwise (so that a damaged one is reported line by line).
RuleFileForm RuleFileFormOf(std::string_view bytes);

// The form a file name asks for: ".toml" or ".rul" (in any letter case); none otherwise.
std::optional<RuleFileForm> RuleFileFormOfName(const std::string& path);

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

// Applies a rule-set file of either form, told apart by its content, to `rules` as the load
// command does (ParseRuleFile or ParseRuleToml); returns the form. All or nothing.
RuleFileForm ParseRules(std::string_view bytes, const std::string& fileName, RuleSet& rules);

// What a rule-set file of either form states, over a fresh rule set: every stored value as
// it stands in the file, also those a load leaves aside (a ".rul"'s fields after a tail
// switch that is off, the placeholders "dummy3" and "dummy4"), so that writing the result
// in either form loses nothing. Throws RuleFileError.
RuleSet ReadRuleFileContent(std::string_view bytes, const std::string& fileName);

// The bytes of a rule-set file of the given form. Throws RuleFileError naming fileName and
// the value a ".rul" cannot hold (a text with a line break).
std::string RuleFileBytes(const RuleSet& rules, RuleFileForm form, const std::string& fileName);

// Reads the file at path, of either form, into `rules` and sets txtRuleset to path; all or
// nothing. Returns the form it found. Throws RuleFileError (unreadable or malformed file).
// Reading the template that the file names is the caller's step (LoadRulesAndTemplate in
// app/Commands.h).
RuleFileForm LoadRuleFile(const std::string& path, RuleSet& rules);

// Writes the file at path in the given form, replacing an existing one atomically (a
// temporary file beside it, then a rename), and sets txtRuleset to path. Throws
// RuleFileError; on failure an existing file at path stays as it was.
void SaveRuleFile(const std::string& path, RuleSet& rules, RuleFileForm form = RuleFileForm::Rul);

// Rewrites the rule-set file `from` (either form) as `to`, in the form to's extension names
// (".rul" or ".toml"), value for value. Throws RuleFileError: from cannot be read, to names
// no form, or a value does not fit a ".rul"; to is then not written.
void ConvertRuleFile(const std::string& from, const std::string& to);

}  // namespace tagloom
