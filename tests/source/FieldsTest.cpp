// Field instructions and nesting as both readers meet them.
#include <gtest/gtest.h>

#include "source/Fields.h"

namespace tagloom::fields {
namespace {

// Each case maps an instruction to the address it yields. A \l argument becomes a fragment after
// '#', joined to any target ("x.htm" with \l "part" gives "x.htm#part"). Other switches and their
// arguments are passed over. Escaped backslashes in a quoted target are unescaped, and an
// instruction with no target, another field type, or an empty \l gives no address.
TEST(Fields, HyperlinkAddresses) {
    struct Case {
        std::string instruction;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {" HYPERLINK \"http://example.com/\" ", "http://example.com/"},
        {"HYPERLINK http://example.com/plain", "http://example.com/plain"},
        {" hyperlink \"x.htm\" \\l \"part\" \\o \"Tip \\\"quoted\\\"\"", "x.htm#part"},
        {" HYPERLINK \\l \"_Toc123\" ", "#_Toc123"},
        {" HYPERLINK \\l _Toc9 ", "#_Toc9"},
        {" HYPERLINK \\o \"tooltip only\" \"target.doc\" \\t \"_blank\"", "target.doc"},
        {" HYPERLINK \"C:\\\\dir\\\\file.doc\" ", "C:\\dir\\file.doc"},
        {" HYPERLINK \"http://a.example/\u00E9\" \\n \\m", "http://a.example/\u00E9"},
        // A general format switch takes its argument; the target is what follows.
        {"HYPERLINK \\* MERGEFORMAT \"u\"", "u"},
        {"HYPERLINK \"u\" \\* MERGEFORMAT", "u"},
        {"HYPERLINK\"u\"", "u"},
        // Word accepts typographic quotes around the target.
        {" HYPERLINK \u201Chttps://issues.example/T-1512\u201D", "https://issues.example/T-1512"},
        {" HYPERLINK ", std::nullopt},
        {" HYPERLINK \\l \"\" ", std::nullopt},
        {" PAGEREF _Toc1 \\h ", std::nullopt},
        {"", std::nullopt},
        {"HYPERLINK \"unclosed", "unclosed"},
        {"HYPERLINK \\", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HyperlinkAddress(c.instruction), c.address) << c.instruction;
}

TEST(Fields, InstructionParts) {
    // The type is upper-cased and leading blanks are skipped. Switches keep their order, and only
    // \* takes the word after it as its argument here.
    const Instruction i = ParseInstruction("  pageref _Toc1 \\h \\* MERGEFORMAT ");
    EXPECT_EQ(i.type, "PAGEREF");
    EXPECT_EQ(i.arguments, std::vector<std::string>{"_Toc1"});
    ASSERT_EQ(i.switches.size(), 2u);
    EXPECT_EQ(i.switches[0].name, 'h');
    EXPECT_EQ(i.switches[0].argument, "");
    EXPECT_EQ(i.switches[1].name, '*');
    EXPECT_EQ(i.switches[1].argument, "MERGEFORMAT");
    // The type ends at a backslash even without a blank before it.
    EXPECT_EQ(ParseInstruction("PAGE\\* MERGEFORMAT").type, "PAGE");
    EXPECT_EQ(ParseInstruction("   ").type, "");
}

TEST(Fields, EquationBaseText) {
    struct Case {
        std::string instruction;
        std::optional<std::string> base;
    };
    // Only the last argument of \o counts, and only when it is plain text. "\," in it stands for a
    // comma, so "b\,c" gives "b,c". A nested command, a missing \o, an unclosed list or a type
    // other than EQ gives nothing.
    const Case cases[] = {
        {"EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps11 \\o\\ad(\\s\\up "
         "10(\u3068\u3046),\u6771\u4EAC)",
         "\u6771\u4EAC"},
        {" eq \\o(a,b\\,c) ", "b,c"},
        {"EQ \\o\\ad(x,\\s\\up 4(y))", std::nullopt},  // a base that is itself a command
        {"EQ \\f(1,2)", std::nullopt},                 // a fraction: no \o
        {"EQ \\o(unclosed,", std::nullopt},
        {"PAGE \\o(a,b)", std::nullopt},
        {"EQUATION \\o(a,b)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EquationBaseText(c.instruction), c.base) << c.instruction;
}

// Feeds marks and text the way a reader meets them: "{" begin, "|" separator, "}" end, other
// characters text. Returns the shown text with each link as [address:text].
std::string walk(std::string_view story) {
    FieldNesting nesting;
    std::string shown;
    // length counts shown characters while shown.size() counts bytes, and the two form the
    // position passed to separate.
    std::int64_t length = 0;
    for (const char c : story) {
        if (c == '{') {
            nesting.begin();
        } else if (c == '|') {
            nesting.separate({length, shown.size()});
        } else if (c == '}') {
            // end() may return nothing, as for a stray "}". A field's replacement text, such as an
            // equation's base, is appended at its end.
            if (auto ended = nesting.end()) {
                if (ended->shownText) shown += *ended->shownText;
                if (ended->link) {
                    // The link's start byte is where its result text began, so the opening bracket
                    // goes there and the closing one at the current end.
                    shown.insert(ended->link->start.byte, "[" + ended->link->address + ":");
                    shown += "]";
                }
            }
        } else if (nesting.hidden()) {
            nesting.instructionCharacter(static_cast<unsigned char>(c));
        } else {
            shown += c;
            ++length;
        }
    }
    return shown;
}

TEST(Fields, Nesting) {
    struct Case {
        std::string story;
        std::string shown;
    };
    // In the fourth case, the REF field inside the instruction shows "addr", which becomes part of
    // the outer link's instruction. An unclosed field still shows its result text.
    const Case cases[] = {
        {"a{PAGE|3}b", "a3b"},
        {"{HYPERLINK \"x\"|go}", "[x:go]"},
        {"{HYPERLINK \"x\"|a{HYPERLINK \"y\"|b}c}", "[x:abc]"},  // links do not nest
        {"{HYPERLINK \"{REF a|addr}\"|t}", "[addr:t]"},          // a result inside an instruction
        {"{IF {PAGE|1} = 1 \"yes\"|yes}", "yes"},
        {"{EQ \\o(r,base)}", "base"},
        {"}x{", "x"},  // stray marks
        {"{PAGE|1", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.story), c.shown) << c.story;
}

TEST(Fields, DepthIsBoundedAndLinear) {
    // A million nested links: bounded memory, one link, the deep ones hidden and reported.
    const std::size_t levels = 1000000;
    std::string story;
    // Each opening piece "{HYPERLINK \"u\"|a" is 16 characters long.
    story.reserve(levels * 16);
    for (std::size_t i = 0; i < levels; ++i) story += "{HYPERLINK \"u\"|a";
    for (std::size_t i = 0; i < levels; ++i) story += "}";
    FieldNesting nesting;
    std::size_t shown = 0, links = 0;
    for (const char c : story) {
        if (c == '{') {
            nesting.begin();
        } else if (c == '|') {
            // The text is ASCII, so the character count and byte count are the same number.
            nesting.separate({static_cast<std::int64_t>(shown), shown});
        } else if (c == '}') {
            if (auto ended = nesting.end(); ended && ended->link) ++links;
        } else if (nesting.hidden()) {
            nesting.instructionCharacter(static_cast<unsigned char>(c));
        } else {
            ++shown;
        }
    }
    EXPECT_EQ(links, 1u);
    // Only the result text of the first kMaxDepth levels is shown. Deeper fields stay hidden,
    // which sets overflowed().
    EXPECT_EQ(shown, kMaxDepth);
    EXPECT_TRUE(nesting.overflowed());
    // Every begin was matched by an end, so the depth returns to zero even past the limit.
    EXPECT_EQ(nesting.depth(), 0u);
}

}  // namespace
}  // namespace tagloom::fields
