// The command line: the one-text batch syntax, its help switches, and the GNU-style options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/MainState.h"

namespace tagloom {

inline constexpr const char* kSyntaxHelp =
    "commandline-syntax: tagloom /source:[full path to word-doc] /target:[full path to xml doc] "
    "/rules:[full path to tagloom rules-file]";
// The text the menu "Commandline Help" shows, as it has always read.
inline constexpr const char* kMenuSyntaxHelp =
    "commandline-syntax: tagloom /source:[full path to word-doc] /target:[full oath to xml doc] "
    "/rules:[full path to tagloom rules-file]";
inline constexpr const char* kDoubleQuoteError =
    "Error in Commandline: Please do not use \" in path- or filenames";
inline constexpr const char* kSyntaxError = "error in commandline-syntax, type tagloom /? for help";

// The one-text syntax "/source:" path " /target:" path " /rules:" path, read as the batch
// mode always has: keys case-sensitive and in this order, paths up to the next key.
struct SeedCommandLine {
    enum class Kind {
        Empty,        // no arguments: interactive start
        Help,         // exactly "-help", "/?", "-?" or "/help"
        DoubleQuote,  // a double quote anywhere
        SyntaxError,  // fewer than the three keys
        Values,       // the three values, any of them possibly empty
    };
    Kind kind = Kind::Empty;
    CommandLineValues values;
};

SeedCommandLine ParseSeedCommandLine(std::string_view line);

// What the program was asked to do.
struct Invocation {
    enum class Mode {
        Windows,       // no arguments
        SyntaxHelp,    // a help switch of the one-text syntax: kSyntaxHelp on stdout
        Help,          // --help
        Version,       // --version
        Batch,         // source, target, rules (one-text syntax or --source/--target/--rules)
        Html,          // --html SOURCE [--target FILE]
        Dump,          // --dump SOURCE
        ConvertRules,  // --convert-rules IN OUT: values.rules is IN, values.target OUT
        UsageError,    // message says what is wrong
    };
    Mode mode = Mode::Windows;
    CommandLineValues values;
    std::string message;
    bool verbose = false;  // --verbose: the reader's warnings on stderr
};

// Arguments after the program name. When the first begins with "--" (or is -h or -V) they are
// GNU-style options; otherwise they are joined by blanks into the one text of the batch syntax,
// which is what the shell split when the text was not quoted.
Invocation ParseArguments(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

}  // namespace tagloom
