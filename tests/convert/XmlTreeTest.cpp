/*
 * Builds element trees addressed by NodeId, checks element and attribute names with IsXmlName, and
 * raises XmlNameError for names that fail. Saving writes every text and value through
 * AppendXmlEscaped, which escapes markup characters, blanks forbidden characters and replaces
 * broken UTF-8. saveFinishedPart writes the part of the tree that no listed live node can still
 * change; a later save appends the rest, so the two texts together match one whole save.
 * addCopiesBefore makes an element save as several alike elements, and is allowed only while the
 * element has no children.
 */
#include <gtest/gtest.h>

#include "convert/XmlTree.h"

namespace tagloom {
namespace {

// A name starts with a letter or '_'. Digits, '-', '.' and ':' may follow. Multi-byte characters
// are accepted both first and later, but a cut UTF-8 sequence is not.
TEST(XmlTree, Names) {
    struct Case {
        std::string name;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{"p", true},
                                           {"h1", true},
                                           {"_x-y.z", true},
                                           {"a:b", true},
                                           {"\xC3\x9C"
                                            "berschrift",
                                            true},
                                           {"", false},
                                           {"1p", false},
                                           {"p class", false},
                                           {"-p", false},
                                           {"p>", false},
                                           {"\xC3", false},
                                           {"a\xC2\xB7"
                                            "b",
                                            true}}) {
        EXPECT_EQ(IsXmlName(c.name), c.valid) << c.name;
    }
    XmlTree tree;
    // createElement rejects a name with a blank, and setAttribute rejects an empty name; both
    // throw instead of building the node.
    EXPECT_THROW(tree.createElement("p class"), XmlNameError);
    const NodeId p = tree.createElement("p");
    EXPECT_THROW(tree.setAttribute(p, "", "x"), XmlNameError);
}

// In the double-quoted value, '"', '<', '>' and '&' are escaped, "'" is kept, and \x01 and \x0C
// become blanks. In text, the quotes and \x01 stay, \x0B, \x0C and the three-byte noncharacter
// become blanks, and marker-like text passes unchanged.
TEST(XmlTree, SavedFormEscapesAndBlanksForbiddenCharacters) {
    XmlTree tree;
    const NodeId root = tree.appendChild(kDocumentNode, tree.createElement("body"));
    const NodeId p = tree.appendChild(root, tree.createElement("p"));
    tree.setAttribute(p, "t", "a\"b<c>&d'\x01\x0C");
    tree.setText(p, "x<y>&\"'\x01\x0B\x0C\t\xEF\xBF\xBE\xC3\xA4 ~63254627-b-start~");
    // insertBefore returns the new comment's id, which is kept so the comment can be removed
    // below.
    const NodeId before = tree.insertBefore(root, tree.createComment("LIST-65454-start"), p);
    tree.appendChild(root, tree.createElement("q"));
    std::string out;
    tree.save(out);
    EXPECT_EQ(out,
              "<body><!--LIST-65454-start--><p t=\"a&quot;b&lt;c&gt;&amp;d'  \">"
              "x&lt;y&gt;&amp;\"'\x01  \t \xC3\xA4 ~63254627-b-start~</p><q></q></body>");
    tree.removeChild(root, before);
    // After the removal only the comment is gone; the attribute and the element q are saved as
    // before.
    tree.setText(p, "new");  // replaces the old text
    out.clear();
    tree.save(out);
    EXPECT_EQ(out, "<body><p t=\"a&quot;b&lt;c&gt;&amp;d'  \">new</p><q></q></body>");
}

TEST(XmlTree, OneEscapingForTextAndBothQuotes) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string inText, inDouble, inSingle;
    };
    // One bad byte gives one replacement character. The lone lead byte gives one, the overlong
    // pair two, the surrogate three and the cut sequence at the end two: five before "z" and two
    // after.
    const std::vector<Case> cases = {
        {"a&<>\"'", "a&amp;&lt;&gt;\"'", "a&amp;&lt;&gt;&quot;'", "a&amp;&lt;&gt;&quot;&apos;"},
        {"\t\n\r", "\t\n\r", "&#9;&#10;&#13;", "&#9;&#10;&#13;"},
        // the object character and the markers' delimiters stay for the post-processing only
        {"\x01\x0E\x0F\x02\x1F", "\x01\x0E\x0F  ", "     ", "     "},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xC3\xA4\xF0\x9F\x98\x80", "  \xC3\xA4\xF0\x9F\x98\x80",
         "  \xC3\xA4\xF0\x9F\x98\x80", "  \xC3\xA4\xF0\x9F\x98\x80"},
        // broken UTF-8: a lone lead byte, an overlong form, a surrogate, a cut sequence at the end
        {"a\xC3(\xC0\xAF\xED\xA0\x80z\xE4\xB8",
         "a" + fffd + "(" + fffd + fffd + fffd + fffd + fffd + "z" + fffd + fffd,
         "a" + fffd + "(" + fffd + fffd + fffd + fffd + fffd + "z" + fffd + fffd,
         "a" + fffd + "(" + fffd + fffd + fffd + fffd + fffd + "z" + fffd + fffd},
    };
    for (const Case& c : cases) {
        for (const auto& [quote, expected] : {std::pair{XmlQuote::None, &c.inText},
                                              {XmlQuote::Double, &c.inDouble},
                                              {XmlQuote::Single, &c.inSingle}}) {
            // The output starts as "kept" to show that escaping appends and leaves earlier text in
            // place.
            std::string out = "kept";
            AppendXmlEscaped(out, c.text, quote);
            EXPECT_EQ(out, "kept" + *expected) << static_cast<int>(quote) << " " << c.text;
        }
    }
    // The tree saves with it: broken UTF-8 in a value or a text never reaches the output.
    XmlTree tree;
    const NodeId p = tree.appendChild(kDocumentNode, tree.createElement("p"));
    // The single \xFF in the value and the cut sequence in the text each come out as one
    // replacement character.
    tree.setAttribute(p, "t", "\xFF");
    tree.setText(p, "x\xC3");
    std::string saved;
    tree.save(saved);
    EXPECT_EQ(saved, "<p t=\"" + fffd + "\">x" + fffd + "</p>");
}

// Saving the finished part as the tree grows gives what saving the whole tree at the end
// gives, also when nodes are forgotten, their room reused and the pool compacted.
TEST(XmlTree, SavingAsItGrowsGivesTheSameText) {
    // Every fifth element is an h1 under the root and becomes the open node; the others are p
    // elements under the open node, or under the root while none is open. When i % 7 == 3, a
    // comment goes in front of the element and the element is discarded. If the discarded element
    // was top-level, nothing stays open.
    const auto build = [](bool early) {
        XmlTree tree;
        std::string out;
        const NodeId root = tree.appendChild(kDocumentNode, tree.createElement("body"));
        tree.setAttribute(root, "lang", "de");
        NodeId open = kNoNode;
        for (int i = 0; i < 8000; ++i) {
            const NodeId element = tree.createElement(i % 5 == 0 ? "h1" : "p");
            const bool top = i % 5 == 0 || open == kNoNode;
            tree.appendChild(top ? root : open, element);
            if (top) open = element;
            tree.setAttribute(element, "n", std::to_string(i));
            // Texts up to 699 bytes long make the output pass 1,000,000 bytes, which gives the
            // node pool room to be reused and compacted.
            tree.setText(element, std::string(static_cast<std::size_t>(i % 700), 'x') + "&");
            if (i % 7 == 3) {
                tree.insertBefore(top ? root : open, tree.createComment("c"), element);
                tree.discard(top ? root : open, element);  // an empty paragraph left out
                if (top) open = kNoNode;
            }
            // The open node may still get children, so it must stay unsaved; when nothing is open
            // the array holds kNoNode.
            const NodeId live[] = {open};
            if (early) tree.saveFinishedPart(out, live);
        }
        tree.save(out);
        return out;
    };
    const std::string whole = build(false);
    EXPECT_GT(whole.size(), 1000000u);
    EXPECT_EQ(build(true), whole);
}

// An element with copies in front of it saves as that many alike elements, also when it is
// saved as part of a finished part and when children follow the last copy.
TEST(XmlTree, CopiesSaveAsAlikeElements) {
    // Copies added by the two calls add up: 1 + 3 copies plus the element itself save as five <p>
    // elements. The copy of <h>, made before <i> was added, saves empty, and asking for another
    // copy once <h> has a child throws.
    XmlTree tree;
    const NodeId root = tree.appendChild(kDocumentNode, tree.createElement("body"));
    const NodeId first = tree.appendChild(root, tree.createElement("p"));
    tree.setAttribute(first, "class", "a\"b");
    tree.setText(first, "x<y");
    tree.addCopiesBefore(first, 1);
    tree.addCopiesBefore(first, 3);
    const NodeId second = tree.appendChild(root, tree.createElement("h"));
    tree.addCopiesBefore(second, 1);
    tree.appendChild(second, tree.createElement("i"));
    EXPECT_THROW(tree.addCopiesBefore(second, 1), std::logic_error);

    std::string copy;
    for (int k = 0; k < 5; ++k) copy += "<p class=\"a&quot;b\">x&lt;y</p>";
    const std::string expected = "<body>" + copy + "<h></h><h><i></i></h></body>";
    std::string whole;
    tree.save(whole);
    EXPECT_EQ(whole, expected);
    std::string inParts;
    // With <h> live, the partial save stops after the five copies. The final save appends the rest
    // to the same string.
    const NodeId live[] = {second};
    tree.saveFinishedPart(inParts, live);
    EXPECT_EQ(inParts, "<body>" + copy);
    tree.save(inParts);
    EXPECT_EQ(inParts, expected);
}

}  // namespace
}  // namespace tagloom
