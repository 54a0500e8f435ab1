#include "rules/RuleToml.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/Utf8.h"
#include "rules/RuleFile.h"

namespace tagloom {

namespace {

constexpr std::string_view kFootnoteTagPlaceholder = "dummy3";
constexpr std::string_view kFootnoteNumberPlaceholder = "dummy4";

// --- Writing ---------------------------------------------------------------------------------

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (!utf8::NextValid(text, pos)) return false;
    }
    return true;
}

bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// A TOML string holding text exactly: a literal string ('...') where that spares escapes,
// otherwise a basic string ("...") with the escapes TOML requires.
std::string quote(std::string_view value) {
    // Texts come from the window, a ".rul" or a TOML file and so are UTF-8; a stray byte is
    // read as Windows-1252, as a ".rul" would read it, so that the file stays valid TOML.
    const std::string text = isValidUtf8(value) ? std::string(value) : DecodeRuleFile(value);
    const bool wantsLiteral = text.find_first_of("\"\\") != std::string::npos;
    if (wantsLiteral && text.find('\'') == std::string::npos &&
        std::none_of(text.begin(), text.end(),
                     [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        return "'" + text + "'";
    }
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (isControl(c)) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

class TomlWriter {
public:
    void comment(std::string_view text) { out_ += "# " + std::string(text) + "\n"; }
    void table(std::string_view header) {
        if (!out_.empty()) out_ += "\n";
        out_ += std::string(header) + "\n";
    }
    void text(std::string_view key, std::string_view value) { put(key, quote(value)); }
    void flag(std::string_view key, bool value) { put(key, boolean(value)); }
    void number(std::string_view key, long value) { put(key, std::to_string(value)); }
    void put(std::string_view key, std::string_view value) {
        out_ += std::string(key) + " = " + std::string(value) + "\n";
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

bool holdsNothing(const StyleRule& row) {
    return row.styleName.empty() && row.tagText.empty() && row.levelNumber() == 1 &&
           row.childElement.empty() && row.ignoreText == 0 &&
           std::all_of(row.attributes.begin(), row.attributes.end(), [](const AttributeRule& a) {
               return a.name.empty() && a.value.empty() && !a.isDynamic();
           });
}

std::string slotText(const AttributeRule& slot) {
    std::string parts;
    const auto add = [&](const std::string& part) { parts += (parts.empty() ? " " : ", ") + part; };
    if (!slot.name.empty()) add("name = " + quote(slot.name));
    if (!slot.value.empty()) add("value = " + quote(slot.value));
    if (slot.isDynamic()) add("dynamic = true");
    return "{" + parts + (parts.empty() ? "}" : " }");
}

void writeRow(TomlWriter& out, const StyleRule& row) {
    out.text("tag", row.tagText);
    out.number("level", row.levelNumber());
    if (!row.childElement.empty()) out.text("child", row.childElement);
    if (row.ignoreText != 0) out.flag("ignore_text", true);
    int used = 0;
    for (int s = 1; s <= StyleRule::kSlots; ++s) {
        const AttributeRule& slot = row.slot(s);
        if (!slot.name.empty() || !slot.value.empty() || slot.isDynamic()) used = s;
    }
    if (used == 1) out.put("attributes", "[" + slotText(row.slot(1)) + "]");
    if (used > 1) {
        std::string list = "[\n";
        for (int s = 1; s <= used; ++s) list += "    " + slotText(row.slot(s)) + ",\n";
        out.put("attributes", list + "]");
    }
}

// --- Reading ---------------------------------------------------------------------------------

std::string typeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "a text";
        case toml::node_type::integer:
            return "a whole number";
        case toml::node_type::floating_point:
            return "a number with a fraction";
        case toml::node_type::boolean:
            return "true or false";
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "a list";
        default:
            return "a date or time";
    }
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

using Keys = std::initializer_list<std::string_view>;

// Path of a key as a reader finds it in the file: hyperlinks.tag, styles."Heading 1".level.
std::string keyPath(const std::string& table, std::string_view key) {
    return table.empty() ? std::string(key) : table + "." + std::string(key);
}

class TomlReader {
public:
    explicit TomlReader(const std::string& file) : file_(file) {}

    [[noreturn]] void fail(const toml::source_region& at, const std::string& reason) const {
        throw RuleFileError(file_, static_cast<int>(at.begin.line), reason,
                            static_cast<int>(at.begin.column));
    }

    // A key the table may not hold is an error naming it; a typo must not pass unseen.
    void onlyKeys(const toml::table& table, const std::string& path, Keys known) const {
        for (auto&& [key, node] : table) {
            if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
            std::string reason =
                std::string(node.is_table() ? "unknown table " : "unknown key ") + quote(key.str());
            if (!path.empty()) reason += " in " + path;
            std::string_view best;
            std::size_t bestDistance = 3;
            for (std::string_view candidate : known) {
                const std::size_t d = editDistance(key.str(), candidate);
                if (d < bestDistance && d < candidate.size()) best = candidate, bestDistance = d;
            }
            if (!best.empty()) reason += "; did you mean " + quote(best) + "?";
            reason += " (the keys here are";
            for (std::string_view candidate : known) reason += " " + std::string(candidate);
            fail(key.source(), reason + ")");
        }
    }

    const toml::table* table(const toml::table& parent, std::string_view key,
                             const std::string& path) const {
        const toml::node* node = parent.get(key);
        if (!node) return nullptr;
        if (!node->is_table()) wrongType(*node, path, "a table");
        return node->as_table();
    }

    void text(const toml::table& table, std::string_view key, const std::string& path,
              std::string& field) const {
        const toml::node* node = table.get(key);
        if (!node) return;
        if (!node->is_string()) wrongType(*node, path, "a text in quotes");
        field = node->as_string()->get();
    }

    bool flag(const toml::table& table, std::string_view key, const std::string& path,
              bool fallback) const {
        const toml::node* node = table.get(key);
        if (!node) return fallback;
        if (!node->is_boolean()) wrongType(*node, path, "true or false");
        return node->as_boolean()->get();
    }

    // A stored switch: on and off are the numbers the ".rul" writes for it.
    void flag(const toml::table& table, std::string_view key, const std::string& path, int& field,
              int on) const {
        field = flag(table, key, path, field != 0) ? on : 0;
    }

    std::optional<int> number(const toml::table& table, std::string_view key,
                              const std::string& path, int low, int high) const {
        const toml::node* node = table.get(key);
        if (!node) return std::nullopt;
        const std::string range =
            "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        if (!node->is_integer()) wrongType(*node, path, range);
        const std::int64_t value = node->as_integer()->get();
        if (value < low || value > high) {
            fail(node->source(), path + ": expected " + range + ", found " + std::to_string(value));
        }
        return static_cast<int>(value);
    }

    [[noreturn]] void wrongType(const toml::node& node, const std::string& path,
                                const std::string& expected) const {
        fail(node.source(), path + ": expected " + expected + ", found " + typeName(node));
    }

private:
    const std::string& file_;
};

// One row's table, under styles or extra_rows.
void readRow(const TomlReader& in, const toml::table& table, const std::string& path,
             StyleRule& row) {
    in.text(table, "tag", keyPath(path, "tag"), row.tagText);
    if (const auto level = in.number(table, "level", keyPath(path, "level"), 1, 5)) {
        row.level = std::to_string(*level);
    }
    in.text(table, "child", keyPath(path, "child"), row.childElement);
    row.ignoreText = in.flag(table, "ignore_text", keyPath(path, "ignore_text"), false) ? 1 : 0;

    const std::string listPath = keyPath(path, "attributes");
    const toml::node* list = table.get("attributes");
    if (!list) return;
    if (!list->is_array()) in.wrongType(*list, listPath, "a list of attributes in [ ]");
    const toml::array& slots = *list->as_array();
    if (slots.size() > static_cast<std::size_t>(StyleRule::kSlots)) {
        in.fail(slots[StyleRule::kSlots].source(),
                listPath + ": a row holds at most 5 attributes, this list has " +
                    std::to_string(slots.size()));
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string slotPath = listPath + " (attribute " + std::to_string(i + 1) + ")";
        if (!slots[i].is_table()) {
            in.wrongType(slots[i], slotPath, "a table such as { name = \"class\", value = \"x\" }");
        }
        const toml::table& slotTable = *slots[i].as_table();
        in.onlyKeys(slotTable, slotPath, {"name", "value", "dynamic"});
        AttributeRule& slot = row.attributes[i];
        in.text(slotTable, "name", slotPath + ".name", slot.name);
        in.text(slotTable, "value", slotPath + ".value", slot.value);
        slot.dynamic = in.flag(slotTable, "dynamic", slotPath + ".dynamic", false) ? -1 : 0;
    }
}

// Who holds a row, for the message when another table asks for it.
struct RowOwner {
    std::string path;
    std::uint32_t line = 0;
};

void readRows(const TomlReader& in, const toml::table& document, RuleSet& rules) {
    std::array<std::optional<RowOwner>, RuleSet::kRows> owners;
    const auto take = [&](int r, const std::string& path, const toml::source_region& at) {
        std::optional<RowOwner>& owner = owners[static_cast<std::size_t>(r - 1)];
        if (owner) {
            in.fail(at, path + " asks for row " + std::to_string(r) + ", which " + owner->path +
                            " (line " + std::to_string(owner->line) + ") already fills");
        }
        owner = RowOwner{path, at.begin.line};
    };

    if (const toml::table* styles = in.table(document, "styles", "styles")) {
        // TOML keeps no order among a table's keys; the order they stand in the file is
        // the order of the rows.
        std::vector<std::pair<const toml::key*, const toml::node*>> ordered;
        for (auto&& [key, node] : *styles) ordered.emplace_back(&key, &node);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            const toml::source_position& pa = a.first->source().begin;
            const toml::source_position& pb = b.first->source().begin;
            return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
        });
        int next = 1;
        for (const auto& [key, node] : ordered) {
            const std::string path = "styles." + quote(key->str());
            if (!node->is_table()) in.wrongType(*node, path, "a table of the style's rule");
            const toml::table& table = *node->as_table();
            in.onlyKeys(table, "[" + path + "]",
                        {"tag", "level", "child", "ignore_text", "attributes", "row"});
            int r = next;
            if (const auto given =
                    in.number(table, "row", keyPath(path, "row"), 1, RuleSet::kRows)) {
                r = *given;
            } else if (r > RuleSet::kRows) {
                in.fail(key->source(), path + " would fill row " + std::to_string(r) +
                                           ", but a rule set has 16 rows");
            }
            take(r, path, key->source());
            StyleRule& row = rules.row(r);
            row.styleName = key->str();
            readRow(in, table, path, row);
            next = r + 1;
        }
    }

    const toml::node* extra = document.get("extra_rows");
    if (!extra) return;
    if (!extra->is_array()) in.wrongType(*extra, "extra_rows", "a list of tables [[extra_rows]]");
    std::size_t index = 0;
    for (const toml::node& node : *extra->as_array()) {
        const std::string path = "extra_rows (entry " + std::to_string(++index) + ")";
        if (!node.is_table()) in.wrongType(node, path, "a table");
        const toml::table& table = *node.as_table();
        in.onlyKeys(table, path,
                    {"row", "style", "tag", "level", "child", "ignore_text", "attributes"});
        const auto r = in.number(table, "row", keyPath(path, "row"), 1, RuleSet::kRows);
        if (!r) in.fail(node.source(), path + ": needs row = 1 to 16");
        take(*r, path, node.source());
        StyleRule& row = rules.row(*r);
        in.text(table, "style", keyPath(path, "style"), row.styleName);
        readRow(in, table, path, row);
    }
}

// What a syntax error most likely is, for the two a hand-written file runs into: a text
// without quotes (tag = title), and a closing quote left out (tag = "title).
std::string syntaxHint(std::string_view text, int lineNumber, int column) {
    for (int n = 1; n < lineNumber && !text.empty(); ++n) {
        text.remove_prefix(std::min(text.find('\n'), text.size() - 1) + 1);
    }
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    std::string_view value = line.substr(equals + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    value = value.substr(0, value.find('#'));
    value = value.substr(0, value.find_last_not_of(" \t") + 1);
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!value.empty() && isLetter(value[0]) && value != "true" && value != "false" &&
        !value.starts_with("true ") && !value.starts_with("false ") &&
        !value.starts_with("true#") && !value.starts_with("false#")) {
        return " (a text goes in quotes: \"" + std::string(value) + "\")";
    }
    if ((value.starts_with('"') || value.starts_with('\'')) &&
        static_cast<std::size_t>(column) > line.size()) {
        return " (the closing quote is missing)";
    }
    return {};
}

}  // namespace

bool StartsLikeToml(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        if (line[0] == '#') continue;
        if (line[0] == '[') return true;
        // A key: bare, quoted or dotted, then "=".
        std::size_t pos = 0;
        while (pos < line.size()) {
            if (line[pos] == '"' || line[pos] == '\'') {
                const std::size_t close = line.find(line[pos], pos + 1);
                if (close == std::string_view::npos) return false;
                pos = close + 1;
            } else {
                const std::size_t keyEnd = line.find_first_not_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-", pos);
                if (keyEnd == pos) return false;
                pos = std::min(keyEnd, line.size());
            }
            pos = std::min(line.find_first_not_of(" \t", pos), line.size());
            if (pos < line.size() && line[pos] == '=') return true;
            if (pos >= line.size() || line[pos] != '.') return false;
            pos = std::min(line.find_first_not_of(" \t", pos + 1), line.size());
        }
        return false;
    }
    return false;
}

std::string FormatRuleToml(const RuleSet& rules) {
    TomlWriter out;
    out.comment("tagloom rule set. Every key is described in docs/rule-file.md; a key left out");
    out.comment("takes its default.");
    out.text("root", rules.txtRootElement);
    out.text("template", rules.txtTemplate);
    out.text("line_break", rules.cmbSpezialLineBreak);
    out.flag("character_table", rules.chkUml != 0);
    out.flag("insert_whitespace", rules.mnuWhitespace != 0);
    out.flag("ignore_empty_paragraphs", rules.mnuIgnoreEmptyP != 0);

    out.table("[hard_formats]");
    out.flag("enabled", rules.chkSpecial != 0);
    out.text("italic", rules.cmbSpecialItalics);
    out.text("bold", rules.cmbSpecialBold);
    out.text("underline", rules.cmbSpezialUnderline);
    out.text("small_caps", rules.cmbSpecialSmallCaps);

    out.table("[footnotes]");
    out.comment("Footnotes are carried into the output while the tag is not empty.");
    out.text("tag", rules.chkFussnote != 0 ? rules.cmbFussnoteTag : std::string());
    out.text("number_attribute", rules.cmbFussnoteNr);
    out.flag("number_as_attribute", rules.chkFussnoteNr != 0);

    out.table("[hyperlinks]");
    out.flag("enabled", rules.chkHyperlinks != 0);
    out.text("tag", rules.cmbHyperlinks);
    out.text("attribute", rules.txtHyperlinkAttribute);
    out.text("replace_doc_with", rules.txtHyperlinkReplace);

    out.table("[lists]");
    out.flag("enabled", rules.chkLists != 0);
    out.text("tag", rules.txtListTag);
    out.text("item", rules.txtListItem);

    out.table("[insert_before]");
    out.flag("enabled", rules.chkInsertBefore != 0);
    out.text("tag_a", rules.txtTagA);
    out.text("tag_b", rules.txtTagB);
    out.text("first_attribute", rules.txtAt1);
    out.text("second_attribute", rules.txtAt2);
    out.flag("counter", rules.chkAutoIncrement != 0);
    out.text("attribute_value", rules.txtAttValue);

    std::vector<int> extraRows;
    int previous = 0;
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        const StyleRule& row = rules.row(r);
        const bool keyed = !row.styleName.empty() && rules.FindRuleRow(row.styleName) == r;
        if (!keyed) {
            if (!holdsNothing(row)) extraRows.push_back(r);
            continue;
        }
        out.table("[styles." + quote(row.styleName) + "]");
        if (r != previous + 1) out.number("row", r);
        writeRow(out, row);
        previous = r;
    }
    for (const int r : extraRows) {
        const StyleRule& row = rules.row(r);
        out.table("[[extra_rows]]");
        out.comment(row.styleName.empty() ? "A row without a style name."
                                          : "A row no paragraph reaches: row " +
                                                std::to_string(rules.FindRuleRow(row.styleName)) +
                                                " holds the same style name.");
        out.number("row", r);
        out.text("style", row.styleName);
        writeRow(out, row);
    }
    return out.take();
}

void ParseRuleToml(std::string_view text, const std::string& fileName, RuleSet& rules,
                   StoredPlaceholders placeholders) {
    toml::table document;
    try {
        document = toml::parse(text, std::string_view(fileName));
    } catch (const toml::parse_error& e) {
        const int line = static_cast<int>(e.source().begin.line);
        throw RuleFileError(fileName, line,
                            "not valid TOML: " + std::string(e.description()) +
                                syntaxHint(text, line, static_cast<int>(e.source().begin.column)),
                            static_cast<int>(e.source().begin.column));
    }
    const TomlReader in(fileName);

    RuleSet loaded;
    loaded.chkMergeTags = rules.chkMergeTags;
    loaded.txtRuleset = rules.txtRuleset;

    in.onlyKeys(document, "",
                {"root", "template", "line_break", "character_table", "insert_whitespace",
                 "ignore_empty_paragraphs", "hard_formats", "footnotes", "hyperlinks", "lists",
                 "insert_before", "styles", "extra_rows"});
    in.text(document, "root", "root", loaded.txtRootElement);
    in.text(document, "template", "template", loaded.txtTemplate);
    in.text(document, "line_break", "line_break", loaded.cmbSpezialLineBreak);
    in.flag(document, "character_table", "character_table", loaded.chkUml, 1);
    in.flag(document, "insert_whitespace", "insert_whitespace", loaded.mnuWhitespace, -1);
    in.flag(document, "ignore_empty_paragraphs", "ignore_empty_paragraphs", loaded.mnuIgnoreEmptyP,
            -1);

    if (const toml::table* t = in.table(document, "hard_formats", "hard_formats")) {
        in.onlyKeys(*t, "[hard_formats]", {"enabled", "italic", "bold", "underline", "small_caps"});
        in.flag(*t, "enabled", "hard_formats.enabled", loaded.chkSpecial, 1);
        in.text(*t, "italic", "hard_formats.italic", loaded.cmbSpecialItalics);
        in.text(*t, "bold", "hard_formats.bold", loaded.cmbSpecialBold);
        in.text(*t, "underline", "hard_formats.underline", loaded.cmbSpezialUnderline);
        in.text(*t, "small_caps", "hard_formats.small_caps", loaded.cmbSpecialSmallCaps);
    }
    if (const toml::table* t = in.table(document, "footnotes", "footnotes")) {
        in.onlyKeys(*t, "[footnotes]", {"tag", "number_attribute", "number_as_attribute"});
        if (t->contains("tag")) {
            in.text(*t, "tag", "footnotes.tag", loaded.cmbFussnoteTag);
            if (placeholders == StoredPlaceholders::Resolve &&
                loaded.cmbFussnoteTag == kFootnoteTagPlaceholder) {
                loaded.cmbFussnoteTag.clear();
            }
            loaded.chkFussnote = loaded.cmbFussnoteTag.empty() ? 0 : 1;
        }
        in.text(*t, "number_attribute", "footnotes.number_attribute", loaded.cmbFussnoteNr);
        if (placeholders == StoredPlaceholders::Resolve &&
            loaded.cmbFussnoteNr == kFootnoteNumberPlaceholder) {
            loaded.cmbFussnoteNr.clear();
        }
        in.flag(*t, "number_as_attribute", "footnotes.number_as_attribute", loaded.chkFussnoteNr,
                1);
    }
    if (const toml::table* t = in.table(document, "hyperlinks", "hyperlinks")) {
        in.onlyKeys(*t, "[hyperlinks]", {"enabled", "tag", "attribute", "replace_doc_with"});
        in.flag(*t, "enabled", "hyperlinks.enabled", loaded.chkHyperlinks, 1);
        in.text(*t, "tag", "hyperlinks.tag", loaded.cmbHyperlinks);
        in.text(*t, "attribute", "hyperlinks.attribute", loaded.txtHyperlinkAttribute);
        in.text(*t, "replace_doc_with", "hyperlinks.replace_doc_with", loaded.txtHyperlinkReplace);
    }
    if (const toml::table* t = in.table(document, "lists", "lists")) {
        in.onlyKeys(*t, "[lists]", {"enabled", "tag", "item"});
        in.flag(*t, "enabled", "lists.enabled", loaded.chkLists, 1);
        in.text(*t, "tag", "lists.tag", loaded.txtListTag);
        in.text(*t, "item", "lists.item", loaded.txtListItem);
    }
    if (const toml::table* t = in.table(document, "insert_before", "insert_before")) {
        in.onlyKeys(*t, "[insert_before]",
                    {"enabled", "tag_a", "tag_b", "first_attribute", "second_attribute", "counter",
                     "attribute_value"});
        in.flag(*t, "enabled", "insert_before.enabled", loaded.chkInsertBefore, 1);
        in.text(*t, "tag_a", "insert_before.tag_a", loaded.txtTagA);
        in.text(*t, "tag_b", "insert_before.tag_b", loaded.txtTagB);
        in.text(*t, "first_attribute", "insert_before.first_attribute", loaded.txtAt1);
        in.text(*t, "second_attribute", "insert_before.second_attribute", loaded.txtAt2);
        in.flag(*t, "counter", "insert_before.counter", loaded.chkAutoIncrement, 1);
        in.text(*t, "attribute_value", "insert_before.attribute_value", loaded.txtAttValue);
    }

    readRows(in, document, loaded);
    for (StyleRule& row : loaded.rows) row.summaryText = SummaryText(row);
    rules = std::move(loaded);
}

}  // namespace tagloom
