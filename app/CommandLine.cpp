/*
 * Turns the program's arguments into an Invocation: the mode to run, plus either the source,
 * target and rule-set paths it needs or a usage message. ParseArguments picks the road by the
 * first argument. GNU-style options go to parseOptions; anything else is joined into one text,
 * read by ParseSeedCommandLine, and its Kind is mapped onto a mode. Neither parser touches the
 * file system, so whether the paths exist is checked later by the caller.
 */
#include "app/CommandLine.h"

#include <array>

namespace tagloom {

namespace {

// The two later keys carry their leading blank, so a path may hold "/target:" itself unless a
// blank stands before it. Their sizes (8, 9 and 8) fix where each value starts.
constexpr std::string_view kSourceKey = "/source:";
constexpr std::string_view kTargetKey = " /target:";
constexpr std::string_view kRulesKey = " /rules:";

// Drops blanks and tabs at both ends only, so "  a b\t" gives "a b". A text of nothing but blanks
// gives "", because find_first_not_of returns npos.
std::string trimmedBlanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string usageError(const std::string& problem) {
    return "error in commandline: " + problem + "; type tagloom --help for help";
}

// Precondition: arguments is not empty, which ParseArguments ensures, since front() is read below.
// A help or version switch anywhere wins over everything else, even where it stands as an option's
// value: "--source -h" gives Help. Whichever of the two comes first decides.
Invocation parseOptions(const std::vector<std::string>& arguments) {
    Invocation result;
    struct Option {
        std::string_view name;
        std::string value;
        bool given = false;
    };
    std::array<Option, 5> options = {
        {{"--source"}, {"--target"}, {"--rules"}, {"--html"}, {"--dump"}}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return {Invocation::Mode::Help, {}, {}};
        if (argument == "--version" || argument == "-V") return {Invocation::Mode::Version, {}, {}};
    }
    // --convert-rules must come first and take exactly two non-empty paths. IN lands in
    // values.rules and OUT in values.target; source stays empty.
    if (arguments.front() == "--convert-rules") {
        if (arguments.size() == 3 && !arguments[1].empty() && !arguments[2].empty()) {
            return {Invocation::Mode::ConvertRules, {"", arguments[2], arguments[1]}, {}};
        }
        return {Invocation::Mode::UsageError,
                {},
                usageError("--convert-rules takes the rule set to read and the file to write")};
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--verbose") {
            result.verbose = true;
            continue;
        }
        // Both "--source=a.doc" and "--source a.doc" are taken. The name is cut at the first '=',
        // so "--source=x=y" gives the value "x=y".
        const std::size_t equals = argument.find('=');
        const std::string_view name = std::string_view(argument).substr(0, equals);
        Option* option = nullptr;
        for (Option& candidate : options) {
            if (candidate.name == name) option = &candidate;
        }
        // A word without a leading "--" is refused as unexpected before the lookup result is used,
        // so a stray path such as "a.doc" is not reported as an unknown option.
        if (!argument.starts_with("--")) {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError("unexpected argument \"" + argument + "\"");
            return result;
        }
        if (!option) {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError("unknown option " + std::string(name));
            return result;
        }
        if (option->given) {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError(std::string(name) + " given twice");
            return result;
        }
        if (equals != std::string::npos) {
            option->value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            option->value = arguments[++i];
        } else {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError(std::string(name) + " needs a file");
            return result;
        }
        // An empty value, as from "--source=" or an empty next argument, counts as missing.
        if (option->value.empty()) {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError(std::string(name) + " needs a file");
            return result;
        }
        option->given = true;
    }
    const Option& source = options[0];
    const Option& target = options[1];
    const Option& rules = options[2];
    const Option& html = options[3];
    const Option& dump = options[4];
    // The mode follows from which options were given, tested in this order: --dump alone (not even
    // --verbose), then --html with at most --target, then the batch forms.
    if (dump.given) {
        if (source.given || target.given || rules.given || html.given || result.verbose) {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError("--dump takes no other option");
            return result;
        }
        result.mode = Invocation::Mode::Dump;
        result.values.source = dump.value;
        return result;
    }
    if (html.given) {
        if (source.given || rules.given) {
            result.mode = Invocation::Mode::UsageError;
            result.message = usageError("--html takes only --target besides its source");
            return result;
        }
        result.mode = Invocation::Mode::Html;
        result.values.source = html.value;
        result.values.target = target.value;
        return result;
    }
    // Batch needs --source or --rules. --source alone, with an optional target, only analyses.
    // --rules also needs both --source and --target.
    if (!source.given && !rules.given) {
        result.mode = Invocation::Mode::UsageError;
        result.message = usageError("nothing to do without --source, --rules, --html or --dump");
        return result;
    }
    if (rules.given && !source.given) {
        result.mode = Invocation::Mode::UsageError;
        result.message = usageError("a conversion by --rules needs a --source document");
        return result;
    }
    if (rules.given && !target.given) {
        result.mode = Invocation::Mode::UsageError;
        result.message = usageError("a conversion by --rules needs a --target file");
        return result;
    }
    result.mode = Invocation::Mode::Batch;
    // Values go in the order source, target, rules, the same order the --convert-rules branch
    // above relies on.
    result.values = {source.value, target.value, rules.value};
    return result;
}

}  // namespace

// Checks run in this order: empty text, an exact help switch, any double quote, then the keys. A
// help word with anything beside it reaches the key scan and fails there, since it cannot start
// with "/source:".
SeedCommandLine ParseSeedCommandLine(std::string_view line) {
    SeedCommandLine result;
    if (line.empty()) return result;
    for (std::string_view help : {"-help", "/?", "-?", "/help"}) {
        if (line == help) {
            result.kind = SeedCommandLine::Kind::Help;
            return result;
        }
    }
    if (line.find('"') != std::string_view::npos) {
        result.kind = SeedCommandLine::Kind::DoubleQuote;
        return result;
    }
    // Positions as the batch mode always counted them: the source value starts behind the
    // eighth character whether or not "/source:" stands there; each later search starts
    // behind the key found before it.
    int keys = 0;
    // The source key counts only at the very start and case-sensitively, so reaching three needs
    // all three keys in order. Trace: in "/source:a.doc /target:b.xml /rules:c.rul" the scan reads
    // a.doc from 8 to 12 and finds " /target:" at 13. It then reads b.xml from 22, finds "
    // /rules:" at 27 and takes c.rul from 35.
    if (line.starts_with(kSourceKey)) ++keys;
    const std::size_t valueStart = kSourceKey.size();
    std::size_t targetKey = std::string_view::npos;
    for (std::size_t p = valueStart; p < line.size(); ++p) {
        if (line.substr(p, kTargetKey.size()) == kTargetKey) {
            targetKey = p;
            ++keys;
            break;
        }
        result.values.source += line[p];
    }
    std::size_t rulesKey = std::string_view::npos;
    const std::size_t targetStart =
        targetKey == std::string_view::npos ? valueStart : targetKey + kTargetKey.size();
    for (std::size_t p = targetStart; p < line.size(); ++p) {
        if (line.substr(p, kRulesKey.size()) == kRulesKey) {
            rulesKey = p;
            ++keys;
            break;
        }
        result.values.target += line[p];
    }
    // Keys out of order fail here: in "/source:a /rules:c /target:b" the source scan swallows "a
    // /rules:c" and no rules key follows the target. The partly filled values are cleared.
    if (keys < 3) {
        result.kind = SeedCommandLine::Kind::SyntaxError;
        result.values = {};
        return result;
    }
    // The rules value is everything after the first rules key, later keys included.
    result.values.rules = std::string(line.substr(rulesKey + kRulesKey.size()));
    // A blank too many beside a key would otherwise become part of a file name.
    for (std::string* value :
         {&result.values.source, &result.values.target, &result.values.rules}) {
        *value = trimmedBlanks(*value);
    }
    result.kind = SeedCommandLine::Kind::Values;
    return result;
}

// No arguments give the default Invocation, the windows. Joining with one blank restores a path
// the shell split, but a run of blanks inside it comes back as a single blank.
Invocation ParseArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    const std::string& first = arguments.front();
    if (first.starts_with("--") || first == "-h" || first == "-V") return parseOptions(arguments);

    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    const SeedCommandLine seed = ParseSeedCommandLine(line);
    Invocation result;
    switch (seed.kind) {
        case SeedCommandLine::Kind::Empty:
            result.mode = Invocation::Mode::Windows;
            break;
        case SeedCommandLine::Kind::Help:
            result.mode = Invocation::Mode::SyntaxHelp;
            break;
        case SeedCommandLine::Kind::DoubleQuote:
            result.mode = Invocation::Mode::UsageError;
            result.message = kDoubleQuoteError;
            break;
        case SeedCommandLine::Kind::SyntaxError:
            result.mode = Invocation::Mode::UsageError;
            result.message = kSyntaxError;
            break;
        case SeedCommandLine::Kind::Values:
            result.mode = Invocation::Mode::Batch;
            result.values = seed.values;
            break;
    }
    return result;
}

// Hand-written text: an option or exit status changed in the parser or exit codes must be changed
// here too.
std::string UsageText() {
    return "Usage:\n"
           "  tagloom                                  open the windows\n"
           "  tagloom \"/source:DOC /target:XML /rules:RUL\"\n"
           "  tagloom --source DOC --target XML --rules RUL\n"
           "                                           convert DOC by the rule set RUL into XML\n"
           "  tagloom --source DOC [--target XML]      analyse DOC, then open the windows\n"
           "  tagloom --html DOC [--target HTML]       convert DOC by the automatic HTML rules\n"
           "                                           (target: DOC.html unless given)\n"
           "  tagloom --dump DOC                       print what the reader understood of DOC\n"
           "                                           and the damage it read around\n"
           "  tagloom --convert-rules IN OUT           rewrite the rule set IN (.rul or TOML) as\n"
           "                                           OUT, in the form its extension names\n"
           "                                           (.rul or .toml)\n"
           "  tagloom --out-dir OUT (--rules RUL | --html) [--jobs N] [--report FILE] [--update]\n"
           "          SOURCE...                        convert Word files and folders into OUT\n"
           "  --verbose (with --source, --html or --out-dir)\n"
           "                                           print the damage the reader read around\n"
           "                                           on stderr, one line per warning\n"
           "  tagloom --help | --version               (also -h, -V)\n"
           "\n"
           "Paths in the one-text form may hold blanks but no double quote; blanks around\n"
           "each path are dropped. The target - writes to standard output.\n"
           "A target that is one of the files read, a directory or another non-regular\n"
           "file, or a file you may not write is refused before anything is read.\n"
           "Exit status: 0 written, 2 command line, 3 source, 4 rule set, 5 conversion\n"
           "stopped or target refused (nothing written), 6 no windows (no display),\n"
           "1 anything else (such as standard output not writable); with --out-dir the worst\n"
           "of the documents'.\n";
}

}  // namespace tagloom
