/*
 * Checks the two command-line parsers. ParseSeedCommandLine reads the single-text form
 * "/source:... /target:... /rules:..." into a kind and three values. ParseArguments takes the
 * program's arguments and joins shell-split pieces back into that text when they use it; otherwise
 * it reads GNU-style options. It returns an Invocation with a mode, the values and, for usage
 * errors, a message. Both parsers are checked against tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace tagloom {
namespace {

using Kind = SeedCommandLine::Kind;

TEST(SeedCommandLine, TableOfCommandLines) {
    struct Case {
        const char* line;
        Kind kind;
        const char* source;
        const char* target;
        const char* rules;
    };
    // The table fixes these rules: the three keys come in this order and in lower case, each later
    // key preceded by a blank; a value ends at the blank before the next key and is trimmed; a
    // double quote anywhere is refused before anything else; a help switch counts only as the
    // whole text.
    const Case cases[] = {
        {"", Kind::Empty, "", "", ""},
        {"/source:a.doc /target:b.xml /rules:c.rul", Kind::Values, "a.doc", "b.xml", "c.rul"},
        // Paths with blanks: the source runs up to the blank that begins " /target:".
        {"/source:/my docs/a b.doc /target:/out/x y.xml /rules:/r/my rules.rul", Kind::Values,
         "/my docs/a b.doc", "/out/x y.xml", "/r/my rules.rul"},
        // Empty values are values.
        {"/source:a.doc /target: /rules:", Kind::Values, "a.doc", "", ""},
        {"/source: /target:b.xml /rules:c.rul", Kind::Values, "", "b.xml", "c.rul"},
        // Blanks around a value are no part of it: a double blank before a key, a blank at the end.
        {"/source: a.doc  /target:b.xml\t /rules:c.rul ", Kind::Values, "a.doc", "b.xml", "c.rul"},
        // A path may hold a key without its leading blank.
        {"/source:x/target:y.doc /target:t /rules:r", Kind::Values, "x/target:y.doc", "t", "r"},
        // The help switches, compared whole.
        {"/?", Kind::Help, "", "", ""},
        {"-?", Kind::Help, "", "", ""},
        {"-help", Kind::Help, "", "", ""},
        {"/help", Kind::Help, "", "", ""},
        {"/? ", Kind::SyntaxError, "", "", ""},
        {"-help a.doc", Kind::SyntaxError, "", "", ""},
        {"/HELP", Kind::SyntaxError, "", "", ""},
        // A double quote anywhere, before any parsing.
        {"/source:\"a.doc\" /target:b /rules:c", Kind::DoubleQuote, "", "", ""},
        {"\"/?\"", Kind::DoubleQuote, "", "", ""},
        // Keys in another order, in upper case, missing, or without their blank.
        {"/source:a /rules:c /target:b", Kind::SyntaxError, "", "", ""},
        {"/SOURCE:a /TARGET:b /RULES:c", Kind::SyntaxError, "", "", ""},
        {"/source:a /target:b", Kind::SyntaxError, "", "", ""},
        {"/source:a/target:b/rules:c", Kind::SyntaxError, "", "", ""},
        {" /source:a /target:b /rules:c", Kind::SyntaxError, "", "", ""},
        {"a.doc", Kind::SyntaxError, "", "", ""},
        // The source value starts behind the eighth character whatever stands there, but
        // without "/source:" only two keys count.
        {"/xxxxxx:a /target:b /rules:c", Kind::SyntaxError, "", "", ""},
    };
    // All three values are compared for every kind, so any kind other than Values must leave them
    // empty.
    for (const Case& c : cases) {
        const SeedCommandLine parsed = ParseSeedCommandLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        EXPECT_EQ(parsed.values.source, c.source) << c.line;
        EXPECT_EQ(parsed.values.target, c.target) << c.line;
        EXPECT_EQ(parsed.values.rules, c.rules) << c.line;
    }
}

// The pieces are joined with a blank: "/source:/d/a" and "b.doc" give the source "/d/a b.doc", and
// the joined text is then read by the single-text rules.
TEST(Arguments, OneTextOrSplitByTheShell) {
    using Mode = Invocation::Mode;
    // Unquoted, the shell splits the text at blanks; joined again it is the same text.
    const Invocation split =
        ParseArguments({"/source:/d/a", "b.doc", "/target:/o.xml", "/rules:/r.rul"});
    EXPECT_EQ(split.mode, Mode::Batch);
    EXPECT_EQ(split.values.source, "/d/a b.doc");
    EXPECT_EQ(split.values.rules, "/r.rul");
    // No arguments at all start the windows.
    EXPECT_EQ(ParseArguments({}).mode, Mode::Windows);
    // The single-text help switch has a mode of its own, apart from --help.
    EXPECT_EQ(ParseArguments({"/?"}).mode, Mode::SyntaxHelp);
    const Invocation quote = ParseArguments({"/source:\"x\" /target:y /rules:z"});
    EXPECT_EQ(quote.mode, Mode::UsageError);
    // A double quote refuses the whole text and is reported with the shared message constant.
    EXPECT_EQ(quote.message, kDoubleQuoteError);
    const Invocation syntax = ParseArguments({"/rules:z"});
    EXPECT_EQ(syntax.mode, Mode::UsageError);
    EXPECT_EQ(syntax.message, "error in commandline-syntax, type tagloom /? for help");
}

TEST(Arguments, GnuStyleOptions) {
    using Mode = Invocation::Mode;
    struct Case {
        std::vector<std::string> arguments;
        Mode mode;
        CommandLineValues values;
        const char* messagePart;
    };
    // Rules shown here: --help or -h wins wherever it stands; an option takes its value from the
    // next argument or after '='; the order is free; --rules needs --target, --target needs
    // --source, and a target alone is nothing to do; --convert-rules takes exactly two files,
    // stored as rules then target; --dump takes only its document; each option may appear once,
    // with a non-empty value; unlike the single-text form, a double quote inside a value is
    // accepted.
    const Case cases[] = {
        {{"--help"}, Mode::Help, {}, ""},
        {{"--source", "a", "--help"}, Mode::Help, {}, ""},
        {{"--version"}, Mode::Version, {}, ""},
        {{"--source", "a b.doc", "--target", "o.xml", "--rules", "r.rul"},
         Mode::Batch,
         {"a b.doc", "o.xml", "r.rul"},
         ""},
        {{"--rules=r.rul", "--source=a.doc", "--target=t"},
         Mode::Batch,
         {"a.doc", "t", "r.rul"},
         ""},
        {{"--source", "a.doc"}, Mode::Batch, {"a.doc", "", ""}, ""},
        {{"--source", "say \"hi\".doc", "--rules", "r", "--target", "t"},
         Mode::Batch,
         {"say \"hi\".doc", "t", "r"},
         ""},
        {{"--source", "a.doc", "--rules", "r"}, Mode::UsageError, {}, "needs a --target file"},
        {{"--target", "t", "--rules", "r"}, Mode::UsageError, {}, "needs a --source document"},
        {{"-V"}, Mode::Version, {}, ""},
        {{"-h"}, Mode::Help, {}, ""},
        {{"--html", "a.doc"}, Mode::Html, {"a.doc", "", ""}, ""},
        {{"--html", "a.doc", "--target", "o.html"}, Mode::Html, {"a.doc", "o.html", ""}, ""},
        {{"--dump", "a.doc"}, Mode::Dump, {"a.doc", "", ""}, ""},
        {{"--convert-rules", "a.rul", "b.toml"}, Mode::ConvertRules, {"", "b.toml", "a.rul"}, ""},
        {{"--convert-rules", "a.rul"}, Mode::UsageError, {}, "--convert-rules takes the rule"},
        {{"--convert-rules", "a", "b", "c"}, Mode::UsageError, {}, "--convert-rules takes"},
        {{"--dump", "a.doc", "--target", "x"}, Mode::UsageError, {}, "--dump takes no other"},
        {{"--dump", "a.doc", "--verbose"}, Mode::UsageError, {}, "--dump takes no other"},
        {{"--verbose", "--html", "a.doc"}, Mode::Html, {"a.doc", "", ""}, ""},
        {{"--html", "a.doc", "--rules", "r"}, Mode::UsageError, {}, "--html takes only --target"},
        {{"--source"}, Mode::UsageError, {}, "--source needs a file"},
        {{"--source="}, Mode::UsageError, {}, "--source needs a file"},
        {{"--source", "a", "--source", "b"}, Mode::UsageError, {}, "--source given twice"},
        {{"--frobnicate"}, Mode::UsageError, {}, "unknown option --frobnicate"},
        {{"--source", "a", "stray"}, Mode::UsageError, {}, "unexpected argument \"stray\""},
        {{"--target", "t"}, Mode::UsageError, {}, "nothing to do"},
    };
    for (const Case& c : cases) {
        const Invocation parsed = ParseArguments(c.arguments);
        // Every case has at least one argument, so front() is valid; the first argument is enough
        // to find a failing case.
        const std::string shown = c.arguments.front() + " ...";
        EXPECT_EQ(parsed.mode, c.mode) << shown;
        EXPECT_EQ(parsed.values.source, c.values.source) << shown;
        EXPECT_EQ(parsed.values.target, c.values.target) << shown;
        EXPECT_EQ(parsed.values.rules, c.values.rules) << shown;
        // An empty messagePart is found at position 0, so for valid command lines only the mode
        // and the values are checked.
        EXPECT_NE(parsed.message.find(c.messagePart), std::string::npos) << parsed.message;
    }
}

}  // namespace
}  // namespace tagloom
