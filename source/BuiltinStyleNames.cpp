/*
 * Maps the names Word stores for its built-in styles to the names it shows, and passes any other
 * name through. BuiltinTable fills one hash map at construction, keyed by the stored name after
 * utf8::LowerAscii, with the shown name as the value. Lookups lower the query the same way, so
 * stored names that differ only in that case find the same entry. DisplayStyleName owns a single
 * static table, built on first call, and copies either the found shown name or the input.
 */
#include "source/BuiltinStyleNames.h"

#include <string>
#include <unordered_map>

#include "base/Utf8.h"

namespace tagloom {

namespace {

// Built-in style names as Word shows them, keyed by their stored name in lower case.
// Sources: the style names of ECMA-376 17.7.4.9 (w:name), the latent style list Word writes
// into every styles part (17.7.4.5 w:lsdException), and the style identifiers of the binary
// format's stylesheet, which share the same internal names.
class BuiltinTable {
public:
    // Everything is registered through add, whose emplace keeps the first entry for a lowered key;
    // a later add with the same key is ignored.
    BuiltinTable() {
        // Stored in lower case or under a name other than the one shown.
        add("Normal");
        // Nine levels of three families: "heading 3" is shown as "Heading 3", "toc 3" as "TOC 3",
        // and "index 3" as "Index 3".
        for (int i = 1; i <= 9; ++i) {
            const std::string n = std::to_string(i);
            add("heading " + n, "Heading " + n);
            add("index " + n, "Index " + n);
            add("toc " + n, "TOC " + n);
        }
        add("footnote text", "Footnote Text");
        // The stored annotation names are shown as Comment names; the same holds for the reference
        // and subject entries below.
        add("annotation text", "Comment Text");
        add("header", "Header");
        add("footer", "Footer");
        add("index heading", "Index Heading");
        add("caption", "Caption");
        add("table of figures", "Table of Figures");
        add("envelope address", "Envelope Address");
        add("envelope return", "Envelope Return");
        add("footnote reference", "Footnote Reference");
        add("annotation reference", "Comment Reference");
        add("line number", "Line Number");
        add("page number", "Page Number");
        add("endnote reference", "Endnote Reference");
        add("endnote text", "Endnote Text");
        add("table of authorities", "Table of Authorities");
        // The stored name "macro" is shown under a longer name.
        add("macro", "Macro Text");
        add("toa heading", "TOA Heading");
        add("annotation subject", "Comment Subject");
        // Stored and shown names differ in word order here, so both must be given.
        add("Normal Table", "Table Normal");
        // The HTML form boundary styles are shown with a "z-" prefix.
        add("HTML Top of Form", "z-Top of Form");
        add("HTML Bottom of Form", "z-Bottom of Form");
        // The outline list styles are shown as their numbering pattern, not as their stored name.
        add("Outline List 1", "1 / 1.1 / 1.1.1");
        add("Outline List 2", "1 / a / i");
        add("Outline List 3", "Article / Section");

        // Stored as shown; listed so that a stored name in another case is still recognised.
        for (const char* name : {"Normal Indent",
                                 "List",
                                 "List Bullet",
                                 "List Number",
                                 "Title",
                                 "Closing",
                                 "Signature",
                                 "Default Paragraph Font",
                                 "Body Text",
                                 "Body Text Indent",
                                 "List Continue",
                                 "Message Header",
                                 "Subtitle",
                                 "Salutation",
                                 "Date",
                                 "Body Text First Indent",
                                 "Body Text First Indent 2",
                                 "Note Heading",
                                 "Body Text 2",
                                 "Body Text 3",
                                 "Body Text Indent 2",
                                 "Body Text Indent 3",
                                 "Block Text",
                                 "Hyperlink",
                                 "FollowedHyperlink",
                                 "Strong",
                                 "Emphasis",
                                 "Document Map",
                                 "Plain Text",
                                 "E-mail Signature",
                                 "Normal (Web)",
                                 "HTML Acronym",
                                 "HTML Address",
                                 "HTML Cite",
                                 "HTML Code",
                                 "HTML Definition",
                                 "HTML Keyboard",
                                 "HTML Preformatted",
                                 "HTML Sample",
                                 "HTML Typewriter",
                                 "HTML Variable",
                                 "No List",
                                 "Table Contemporary",
                                 "Table Elegant",
                                 "Table Professional",
                                 "Table Theme",
                                 "Balloon Text",
                                 "Table Grid",
                                 "Placeholder Text",
                                 "No Spacing",
                                 "Revision",
                                 "List Paragraph",
                                 "Quote",
                                 "Intense Quote",
                                 "Subtle Emphasis",
                                 "Intense Emphasis",
                                 "Subtle Reference",
                                 "Intense Reference",
                                 "Book Title",
                                 "Bibliography",
                                 "TOC Heading",
                                 "Mention",
                                 "Smart Hyperlink",
                                 "Hashtag",
                                 "Unresolved Mention",
                                 "Smart Link",
                                 "Comment Text",
                                 "Comment Reference",
                                 "Comment Subject"}) {
            // Key and shown name are the same string, so this only adds the lowered key: "body
            // text" and "BODY TEXT" both give "Body Text".
            add(name);
        }
        // Numbered variants 2 to 5 of the four list families, e.g. "List Bullet 4"; the unnumbered
        // forms come from the list above.
        for (int i = 2; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            add("List " + n);
            add("List Bullet " + n);
            add("List Number " + n);
            add("List Continue " + n);
        }
        // Adds family names numbered from 1 to last: numbered("Table Web", 3) gives "Table Web 1",
        // "Table Web 2" and "Table Web 3".
        const auto numbered = [this](const char* family, int last) {
            for (int i = 1; i <= last; ++i) add(std::string(family) + " " + std::to_string(i));
        };
        // These numbered names sit beside the unnumbered ones listed above, such as "Table Grid",
        // under separate keys.
        numbered("Table Simple", 3);
        numbered("Table Classic", 4);
        numbered("Table Colorful", 3);
        numbered("Table Columns", 5);
        numbered("Table Grid", 8);
        numbered("Table List", 8);
        numbered("Table 3D effects", 3);
        numbered("Table Subtle", 2);
        numbered("Table Web", 3);
        numbered("Plain Table", 5);

        // The table style families of Word 2007 and 2013, each plain and in six accents.
        const auto accented = [this](const std::string& name) {
            add(name);
            for (int i = 1; i <= 6; ++i) add(name + " Accent " + std::to_string(i));
        };
        for (const char* name :
             {"Light Shading", "Light List", "Light Grid", "Medium Shading 1", "Medium Shading 2",
              "Medium List 1", "Medium List 2", "Medium Grid 1", "Medium Grid 2", "Medium Grid 3",
              "Dark List", "Colorful Shading", "Colorful List", "Colorful Grid"}) {
            accented(name);
        }
        // Seven shades per family, each accented: "Grid Table 4" yields "Grid Table 4 Accent 3"
        // among its seven.
        for (const char* family : {"Grid Table", "List Table"}) {
            const std::string f = family;
            accented(f + " 1 Light");
            accented(f + " 2");
            accented(f + " 3");
            accented(f + " 4");
            accented(f + " 5 Dark");
            accented(f + " 6 Colorful");
            accented(f + " 7 Colorful");
        }
    }

    // Returns a pointer into the map, or nullptr when the lowered name is absent. The pointer
    // stays valid as long as the table exists, which for the static table is the rest of the
    // program.
    const std::string* find(std::string_view stored) const {
        const auto it = names_.find(utf8::LowerAscii(stored));
        return it == names_.end() ? nullptr : &it->second;
    }

private:
    void add(const std::string& shown) { add(shown, shown); }
    // Only the stored name is lowered; the shown name keeps its case, since it is what callers
    // display.
    void add(const std::string& stored, const std::string& shown) {
        names_.emplace(utf8::LowerAscii(stored), shown);
    }

    std::unordered_map<std::string, std::string> names_;
};

}  // namespace

// Example: "heading 1" and "HEADING 1" both give "Heading 1", while "My Style" comes back as "My
// Style".
std::string DisplayStyleName(std::string_view storedName) {
    // A function-local static is built once, on first call, and C++ makes that initialisation
    // thread-safe.
    static const BuiltinTable table;
    if (const std::string* shown = table.find(storedName)) return *shown;
    return std::string(storedName);
}

}  // namespace tagloom
