/*
 * Reads a table of entity names and code points and applies it to converted output. ParseCharTable
 * splits the content into lines and comma-separated fields, keeping each record with a valid name
 * and code, and noting the line numbers of the rest. LoadEntityTable reads the file and parses it,
 * turning a read failure into a message. ApplyCharTable rewrites the working text in one pass with
 * a small state machine, so that listed characters beyond ASCII become references in character
 * data and attribute values, never inside tags.
 */
#include "convert/CharTable.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/ByteScan.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "base/Utf8.h"
#include "convert/XmlTree.h"

namespace tagloom {

namespace {

// A double quote toggles quoting and is dropped, and a comma inside quotes stays in the field. For
// example, "a,b",c gives the fields a,b and c. There is always at least one field.
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    fields.push_back(std::move(field));
    return fields;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

CharTable ParseCharTable(const std::string& content) {
    CharTable table;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < content.size()) {
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = content.size();
        const std::string_view line(content.data() + pos, end - pos);
        pos = end;
        // A CR, an LF or a CR LF pair ends a line, so CR LF counts as one line ending, not two.
        if (pos < content.size() && content[pos] == '\r') ++pos;
        if (pos < content.size() && content[pos] == '\n') ++pos;
        ++lineNumber;
        // Blank lines are skipped without being reported, but they still count toward the line
        // numbers.
        if (trimmed(line).empty()) continue;

        const std::vector<std::string> fields = splitFields(line);
        long code = 0;
        bool readable = fields.size() >= 3;
        if (readable) {
            const std::string_view number = trimmed(fields[1]);
            const auto [ptr, ec] =
                std::from_chars(number.data(), number.data() + number.size(), code);
            // The code must be a decimal number filling the whole trimmed field. A leading +,
            // trailing characters, a negative value or a value above 0x10FFFF makes the line
            // unreadable.
            readable = ec == std::errc() && ptr == number.data() + number.size() && code >= 0 &&
                       code <= 0x10FFFF;
        }
        // The name goes between "&" and ";": an XML name, or "#" and a number for a reference.
        const std::string_view name = readable ? trimmed(fields[0]) : std::string_view();
        // Accepted names are an XML name such as eacute, # with decimal digits such as #233, or #x
        // with hex digits such as #xE9. A bare # or #x is refused.
        readable =
            readable &&
            (IsXmlName(name) ||
             (name.size() > 1 && name[0] == '#' &&
              (name.find_first_not_of("0123456789", 1) == std::string_view::npos ||
               (name.size() > 2 && name[1] == 'x' &&
                name.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string_view::npos))));
        if (!readable) {
            table.skippedLines.push_back(lineNumber);
            continue;
        }
        table.entries.push_back({std::string(trimmed(fields[0])), code});
    }
    return table;
}

void ApplyCharTable(std::string& working, const CharTable& table) {
    std::unordered_map<char32_t, std::string> replacement;
    for (const CharTableEntry& entry : table.entries) {
        if (entry.code < 128) continue;  // ASCII stays: markup is made of it
        // emplace leaves an existing entry alone, so the first record for a code in file order
        // wins.
        replacement.emplace(static_cast<char32_t>(entry.code), "&" + entry.entityName + ";");
    }
    if (replacement.empty()) return;
    // Only characters beyond ASCII are replaced: text without any stays as it is.
    if (std::none_of(working.begin(), working.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return;
    // The characters of the Basic Multilingual Plane looked up by index, the rest by hash.
    std::vector<const std::string*> basic(0x10000, nullptr);
    // The pointers into replacement stay valid because the map is not changed after this point.
    for (const auto& [cp, text] : replacement) {
        if (cp < 0x10000) basic[cp] = &text;
    }
    const auto replacementOf = [&](char32_t cp) -> const std::string* {
        if (cp < 0x10000) return basic[cp];
        const auto found = replacement.find(cp);
        return found == replacement.end() ? nullptr : &found->second;
    };
    std::string out;
    out.reserve(working.size() + working.size() / 8);
    // Where the scan is: character data, inside a tag (names), or in a quoted attribute value.
    enum class Place { Text, Tag, Value } place = Place::Text;
    char quote = 0;
    std::size_t pos = 0;
    while (pos < working.size()) {
        // What stays as it is, up to the next character that changes the place or may be
        // replaced, copied as one stretch.
        const std::size_t from = pos;
        // Each place stops at its own bytes. In text, it stops at '<' or any byte 0x80 and up. In
        // a tag, it stops at a quote or '>'. In a value, it stops at its own closing quote or any
        // byte 0x80 and up. The word test and the byte test name the same bytes.
        if (place == Place::Text) {
            pos = FindFirstByte(
                working, pos,
                [](std::uint64_t word) { return WordHasHighByte(word) || WordHasByte(word, '<'); },
                [](unsigned char c) { return c >= 0x80 || c == '<'; });
        } else if (place == Place::Tag) {
            pos = FindFirstByte(
                working, pos,
                [](std::uint64_t word) {
                    return WordHasByte(word, '"') || WordHasByte(word, '\'') ||
                           WordHasByte(word, '>');
                },
                [](unsigned char c) { return c == '"' || c == '\'' || c == '>'; });
        } else {
            const auto q = static_cast<unsigned char>(quote);
            pos = FindFirstByte(
                working, pos,
                [q](std::uint64_t word) { return WordHasHighByte(word) || WordHasByte(word, q); },
                [q](unsigned char c) { return c >= 0x80 || c == q; });
        }
        out.append(working, from, pos - from);
        if (pos == working.size()) break;
        const char c = working[pos];
        // An ASCII stop byte moves the state: < opens a tag, a quote in a tag opens a value, > in
        // a tag closes it, and only the value's own quote closes the value.
        if (static_cast<unsigned char>(c) < 0x80) {
            if (place == Place::Text && c == '<') {
                place = Place::Tag;
            } else if (place == Place::Tag && (c == '"' || c == '\'')) {
                place = Place::Value;
                quote = c;
            } else if (place == Place::Tag && c == '>') {
                place = Place::Text;
            } else if (place == Place::Value && c == quote) {
                place = Place::Tag;
            }
            out.push_back(working[pos++]);
            continue;
        }
        if (place == Place::Tag) {
            out.push_back(working[pos++]);
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = utf8::Next(working, pos);
        const std::string* found = replacementOf(cp);
        // A malformed byte decodes to U+FFFD with length 1 and is copied unchanged even if U+FFFD
        // is listed. Example: with eacute listed for 233, the bytes C3 A9 become &eacute;.
        if (found && !(cp == 0xFFFD && pos - start == 1)) {
            out += *found;
        } else {
            out.append(working, start, pos - start);
        }
    }
    working.swap(out);
}

EntityTable LoadEntityTable(const std::filesystem::path& file) {
    EntityTable entities;
    try {
        entities.table = ParseCharTable(ReadWholeFile(file));
    } catch (const FileReadError& e) {
        // The reason follows the quoted path, for example: the entity table "x.txt" does not
        // exist; nothing was written. Only FileReadError is caught here.
        entities.problem = "the entity table " + QuotedText(file.string()) + " " + e.reason() +
                           "; nothing was written";
    }
    return entities;
}

}  // namespace tagloom
