// HYPERLINK field instructions as Word writes them.
#include <gtest/gtest.h>

#include "source/doc/Fields.h"

namespace tagloom::doc {
namespace {

TEST(Fields, HyperlinkAddresses) {
    struct Case {
        std::u16string instruction;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {u" HYPERLINK \"http://example.com/\" ", "http://example.com/"},
        {u"HYPERLINK http://example.com/plain", "http://example.com/plain"},
        {u" hyperlink \"x.htm\" \\l \"part\" \\o \"Tip \\\"quoted\\\"\"", "x.htm#part"},
        {u" HYPERLINK \\l \"_Toc123\" ", "#_Toc123"},
        {u" HYPERLINK \\o \"tooltip only\" \"target.doc\" \\t \"_blank\"", "target.doc"},
        {u" HYPERLINK \"C:\\\\dir\\\\file.doc\" ", "C:\\dir\\file.doc"},
        {u" HYPERLINK \"http://a.example/\u00E9\" \\n \\m", "http://a.example/\u00E9"},
        // Word accepts typographic quotes around the target.
        {u" HYPERLINK \u201Chttps://issues.example/T-1512\u201D", "https://issues.example/T-1512"},
        {u" HYPERLINK ", std::nullopt},
        {u" PAGEREF _Toc1 \\h ", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hyperlinkAddress(c.instruction), c.address)
            << std::string(c.instruction.begin(), c.instruction.end());
    }
}

TEST(Fields, EquationBaseText) {
    struct Case {
        std::u16string instruction;
        std::optional<std::u16string> base;
    };
    const Case cases[] = {
        {u"EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps11 \\o\\ad(\\s\\up "
         u"10(\u3068\u3046),\u6771\u4EAC)",
         u"\u6771\u4EAC"},
        {u" eq \\o(a,b\\,c) ", u"b,c"},
        {u"EQ \\o\\ad(x,\\s\\up 4(y))", std::nullopt},  // a base that is itself a command
        {u"EQ \\f(1,2)", std::nullopt},                 // a fraction: no \o
        {u"EQ \\o(unclosed,", std::nullopt},
        {u"PAGE \\o(a,b)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(equationBaseText(c.instruction), c.base);
}

TEST(Fields, FieldType) {
    EXPECT_EQ(fieldType(u"  hyperlink \"x\""), "HYPERLINK");
    EXPECT_EQ(fieldType(u"PAGE\\* MERGEFORMAT"), "PAGE");
    EXPECT_EQ(fieldType(u"   "), "");
}

}  // namespace
}  // namespace tagloom::doc
