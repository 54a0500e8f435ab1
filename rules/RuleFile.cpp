/*
 * Turns a RuleSet into the positional ".rul" text and back, and hands the TOML form to the
 * RuleToml functions. Reading runs readRuleBytes (size cap, NUL check), DecodeRuleFile, splitLines
 * and LineReader, which gives lines out strictly in order while parseRul fills a copy that
 * replaces the caller's set only after every line is accepted. Writing runs FormatRuleFile through
 * LineWriter in the same order, then EncodeRuleFile and an atomic write. A line's position is its
 * only key, so the read and write orders must stay in step.
 */
#include "rules/RuleFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "base/Utf8.h"
#include "rules/RuleToml.h"

namespace tagloom {

namespace {

// --- Encodings -------------------------------------------------------------------------------

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined map to the C1
// control of the same number, as Windows itself converts them, so every byte round-trips.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80..0x9F stand for the code point of the same number, as in Latin-1: 0xE4 gives
// U+00E4.
char32_t fromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
    return byte;
}

// ASCII and U+00A0..U+00FF map to their own byte; other code points are searched among the table
// entries (index i gives byte 0x80 + i), and anything else, such as U+4E00, gives nullopt.
std::optional<unsigned char> toCp1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// Stops at the first invalid sequence; the loop relies on utf8::NextValid moving pos past each
// valid one. hasNonAscii tells pure ASCII, which reads alike in both encodings, from real UTF-8;
// empty input is valid with hasNonAscii false.
bool isUtf8(std::string_view bytes, bool& hasNonAscii) {
    hasNonAscii = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (static_cast<unsigned char>(bytes[pos]) >= 0x80) hasNonAscii = true;
        if (!utf8::NextValid(bytes, pos)) return false;
    }
    return true;
}

// --- Numbers ---------------------------------------------------------------------------------

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks around the number are ignored; anything else than an optional sign and digits fails.
std::optional<long> strictNumber(std::string_view line) {
    // Only spaces and tabs are trimmed. At most nine digits keep the value below 10^9, so it fits
    // even a 32-bit long: " -3 " gives -3, while "1.0", a lone "+" and ten digits fail.
    std::size_t begin = 0, end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    std::string_view core = line.substr(begin, end - begin);
    bool negative = false;
    if (!core.empty() && (core[0] == '-' || core[0] == '+')) {
        negative = core[0] == '-';
        core.remove_prefix(1);
    }
    if (core.empty() || core.size() > 9) return std::nullopt;
    long value = 0;
    for (char c : core) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// The number at the start of the line, after blanks; a line without one counts as 0.
long lenientNumber(std::string_view line) {
    // Digits after the ninth are consumed but not added, so "12345678901" gives 123456789; reading
    // stops at the first non-digit, so "1x" gives 1, and "abc" or "-" give 0.
    std::size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    bool negative = false;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) {
        negative = line[pos] == '-';
        ++pos;
    }
    long value = 0;
    for (int digits = 0; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
        if (++digits <= 9) value = value * 10 + (line[pos] - '0');
    }
    return negative ? -value : value;
}

// Non-negative numbers get a leading blank and every number a trailing one: 1 gives " 1 ", -1
// gives "-1 "; both number readers skip these blanks.
std::string numberLine(long value) {
    return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

// A line as a message shows it: at most 40 bytes, control bytes as \xNN.
std::string quoted(std::string_view text) {
    // Bytes past the 40th are cut, and "..." inside the closing quote marks the cut; a tab shows
    // as \x09.
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (char c : text.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + (text.size() > kShown ? "...\"" : "\"");
}

// CR, LF and tab count as text; any other control byte or DEL lets LoadRuleFile reword a parse
// error as a file that is not a rule file.
bool hasControlBytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\r' && c != '\n' && c != '\t') || byte == 0x7F;
    });
}

// --- Reading ---------------------------------------------------------------------------------

std::vector<std::string_view> splitLines(std::string_view text) {
    // CR LF is one break, a lone CR or LF each end a line; a last line without an end is kept and
    // a trailing end adds no empty line: "a\r\nb\rc\n" gives "a", "b", "c", "a\n\nb" gives "a",
    // "", "b", and empty text gives no lines.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Its lines are views into the decoded text and its file name is a reference, so both must outlive
// the reader, as parseRul's locals do.
class LineReader {
public:
    LineReader(const std::string& file, std::vector<std::string_view> lines)
        : file_(file), lines_(std::move(lines)) {}

    bool atEnd() const { return next_ >= lines_.size(); }
    int lineNumber() const { return static_cast<int>(next_); }  // of the line read last

    std::string text(const std::string& what) { return std::string(take(what)); }

    long strict(const std::string& what) {
        const std::string_view line = take(what);
        const std::optional<long> value = strictNumber(line);
        if (!value) fail("expected " + what + " as a whole number, found " + quoted(line));
        return *value;
    }

    // A check box stored as a strict number: 0 or 1.
    int flag(const std::string& what) {
        const long value = strict(what);
        if (value != 0 && value != 1) {
            fail("expected " + what + " as 0 or 1, found " + quoted(lines_[next_ - 1]));
        }
        return static_cast<int>(value);
    }

    long lenient(const std::string& what) { return lenientNumber(take(what)); }

    // Called after a take, this names that line, since lineNumber then equals its 1-based number;
    // before any take the line is 0 and the message names none.
    [[noreturn]] void fail(const std::string& reason) const {
        throw RuleFileError(file_, lineNumber(), reason);
    }

private:
    std::string_view take(const std::string& what) {
        if (atEnd()) {
            throw RuleFileError(file_, static_cast<int>(next_) + 1,
                                "the file ends after line " + std::to_string(next_) +
                                    "; expected " + what + " here");
        }
        return lines_[next_++];
    }

    const std::string& file_;
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
};

std::string rowWhat(const char* what, int row) {
    return std::string(what) + " of row " + std::to_string(row);
}

std::string slotWhat(const char* what, int row, int slot) {
    return std::string(what) + " of attribute slot " + std::to_string(slot) + " of row " +
           std::to_string(row);
}

// --- Writing ---------------------------------------------------------------------------------

class LineWriter {
public:
    // line_ counts lines written, so a refused text names the line it would have filled.
    explicit LineWriter(const std::string& file) : file_(file) {}

    void text(const std::string& value, const std::string& what) {
        // A CR or LF inside a value would become a break of its own and shift every later value to
        // the wrong position.
        if (value.find_first_of("\r\n") != std::string::npos) {
            throw RuleFileError(file_, line_ + 1,
                                "cannot store " + what + ": it holds a line break");
        }
        put(value);
    }
    void number(long value) { put(numberLine(value)); }

    std::string take() { return std::move(out_); }

private:
    void put(const std::string& line) {
        out_ += line;
        out_ += "\r\n";
        ++line_;
    }

    const std::string& file_;
    std::string out_;
    int line_ = 0;
};

}  // namespace

RuleFileError::RuleFileError(const std::string& file, int line, const std::string& reason,
                             int column)
    : std::runtime_error(file + ": " +
                         (line > 0
                              ? "line " + std::to_string(line) +
                                    (column > 0 ? ", column " + std::to_string(column) : "") + ": "
                              : "") +
                         reason),
      file_(file),
      line_(line),
      column_(column),
      reason_(reason) {}

std::string FormatRuleFile(const RuleSet& rules, const std::string& fileName) {
    LineWriter out(fileName);
    out.text(rules.txtRootElement, "the root element name");
    out.text(rules.txtTemplate, "the template path");
    out.number(rules.chkSpecial);
    out.text(rules.cmbSpezialLineBreak, "the line-break tag");
    out.text(rules.cmbSpecialItalics, "the italic tag");
    out.text(rules.cmbSpecialBold, "the bold tag");
    out.text(rules.cmbSpezialUnderline, "the underline tag");
    out.number(rules.chkUml);
    out.text(rules.cmbSpecialSmallCaps, "the small-caps tag");
    // The footnote tag stands for the footnote switch too: an empty line 10 means off.
    out.text(rules.chkFussnote != 0 ? rules.cmbFussnoteTag : std::string(), "the footnote tag");
    out.text(rules.cmbFussnoteNr, "the footnote number attribute");
    out.number(rules.chkFussnoteNr);
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        const StyleRule& row = rules.row(r);
        out.text(row.childElement, rowWhat("the child element", r));
        out.text(row.styleName, rowWhat("the style name", r));
        out.text(row.tagText, rowWhat("the tag", r));
        out.number(row.levelNumber());
        out.number(row.ignoreText);
        for (int s = 1; s <= StyleRule::kSlots; ++s) {
            out.text(row.slot(s).name, slotWhat("the name", r, s));
            out.text(row.slot(s).value, slotWhat("the value", r, s));
            out.number(row.slot(s).dynamic);
        }
    }
    out.number(rules.mnuWhitespace);
    out.number(rules.mnuIgnoreEmptyP);
    out.number(rules.chkHyperlinks);
    out.text(rules.cmbHyperlinks, "the hyperlink tag");
    out.text(rules.txtHyperlinkAttribute, "the hyperlink attribute");
    out.text(rules.txtHyperlinkReplace, "the hyperlink replacement");
    out.number(rules.chkLists);
    out.text(rules.txtListTag, "the list tag");
    out.text(rules.txtListItem, "the list item tag");
    out.number(rules.chkInsertBefore);
    out.text(rules.txtTagA, "tag A");
    out.text(rules.txtTagB, "tag B");
    out.text(rules.txtAt1, "the first attribute");
    out.text(rules.txtAt2, "the second attribute");
    out.number(rules.chkAutoIncrement);
    out.text(rules.txtAttValue, "the attribute value");
    // Lines 349..357 hold nothing but their numbers within the reserve.
    for (int n = 17; n <= 25; ++n) out.text(std::to_string(n), "a reserved line");
    return out.take();
}

// Builds both encodings in one pass. A malformed byte becomes U+FFFD and is skipped on its own;
// U+FFFD has no Windows-1252 byte, so malformed input always yields the UTF-8 form. "Grüße" fits
// Windows-1252; a text holding U+4E00 is written as UTF-8.
std::string EncodeRuleFile(std::string_view utf8Text) {
    std::string cp1252;
    std::string utf8;  // the text with malformed sequences replaced, in case it is needed
    bool fits = true;
    for (std::size_t pos = 0; pos < utf8Text.size();) {
        std::optional<char32_t> c = utf8::NextValid(utf8Text, pos);
        if (!c) {
            c = 0xFFFD;
            ++pos;
        }
        utf8::Append(utf8, *c);
        const std::optional<unsigned char> byte = toCp1252(*c);
        if (byte) {
            cp1252 += static_cast<char>(*byte);
        } else {
            fits = false;
        }
    }
    // A Windows-1252 text whose bytes happen to form UTF-8 ("Ã¼") would read back as other
    // letters; such a file is written as UTF-8, which reads back exactly.
    bool nonAscii = false;
    if (fits && isUtf8(cp1252, nonAscii) && nonAscii) fits = false;
    // Pure ASCII passes the check above with nonAscii false and is the same bytes in either
    // encoding.
    return fits ? cp1252 : utf8;
}

// The byte-order mark is dropped before the check. Valid UTF-8, pure ASCII included, is returned
// as it stands; anything else is mapped byte by byte, which cannot fail since every byte has a
// code point.
std::string DecodeRuleFile(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    bool nonAscii = false;
    if (isUtf8(bytes, nonAscii)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char b : bytes) utf8::Append(out, fromCp1252(static_cast<unsigned char>(b)));
    return out;
}

namespace {

// How a ".rul" is taken: as the load command applies it, or value for value as it stands.
enum class RulReading { Load, Content };

// Fills a copy, so a throw leaves the caller's set untouched. In Load mode the placeholders
// "dummy3" and "dummy4" are emptied and tail fields behind a switch that is off keep the copy's
// values; in Content mode every stored value is taken. text must live through the whole parse,
// since the reader's lines point into it.
void parseRul(std::string_view bytes, const std::string& fileName, RuleSet& rules,
              RulReading reading) {
    const bool load = reading == RulReading::Load;
    const std::string text = DecodeRuleFile(bytes);
    LineReader in(fileName, splitLines(text));
    RuleSet loaded = rules;

    loaded.txtRootElement = in.text("the root element name");
    loaded.txtTemplate = in.text("the template path");
    loaded.chkSpecial = in.flag("the hard-format switch");
    loaded.cmbSpezialLineBreak = in.text("the line-break tag");
    loaded.cmbSpecialItalics = in.text("the italic tag");
    loaded.cmbSpecialBold = in.text("the bold tag");
    loaded.cmbSpezialUnderline = in.text("the underline tag");
    loaded.chkUml = in.flag("the character-table switch");
    loaded.cmbSpecialSmallCaps = in.text("the small-caps tag");
    loaded.cmbFussnoteTag = in.text("the footnote tag");
    if (load && loaded.cmbFussnoteTag == "dummy3") loaded.cmbFussnoteTag.clear();
    // The footnote switch has no line of its own: it is on exactly when the tag is non-empty after
    // the placeholder step, matching FormatRuleFile, which writes an empty tag when off; in
    // Content mode "dummy3" counts as on.
    loaded.chkFussnote = loaded.cmbFussnoteTag.empty() ? 0 : 1;
    loaded.cmbFussnoteNr = in.text("the footnote number attribute");
    if (load && loaded.cmbFussnoteNr == "dummy4") loaded.cmbFussnoteNr.clear();
    // Lenient, so a non-number line reads as 0; anything but 1, including -1, means off.
    loaded.chkFussnoteNr = in.lenient("the footnote-number switch") == 1 ? 1 : 0;

    for (int r = 1; r <= RuleSet::kRows; ++r) {
        StyleRule& row = loaded.row(r);
        row.childElement = in.text(rowWhat("the child element", r));
        row.styleName = in.text(rowWhat("the style name", r));
        row.tagText = in.text(rowWhat("the tag", r));
        const long level = in.strict(rowWhat("the level", r));
        if (level < 1 || level > 5) {
            in.fail("expected the level of row " + std::to_string(r) + " as 1 to 5, found " +
                    std::to_string(level));
        }
        // The level is stored as text rebuilt from the number, so " 03 " becomes "3".
        row.level = std::to_string(level);
        row.ignoreText = static_cast<std::int16_t>(in.flag(rowWhat("the ignore-text flag", r)));
        for (int s = 1; s <= StyleRule::kSlots; ++s) {
            AttributeRule& slot = row.slot(s);
            slot.name = in.text(slotWhat("the name", r, s));
            slot.value = in.text(slotWhat("the value", r, s));
            // Any non-zero value means dynamic and is stored as -1: 1 and -1 both give -1.
            slot.dynamic = in.strict(slotWhat("the dynamic flag", r, s)) != 0 ? -1 : 0;
        }
        // The summary is not in the file; it is rebuilt from the row just read.
        row.summaryText = SummaryText(row);
    }

    // A file that ends right after the rows is accepted, and every tail field keeps the copy's
    // value.
    if (!in.atEnd()) {
        // Only the two menu items switch both ways; the other tail switches only switch on,
        // and the fields after a switch that is not on keep their values.
        loaded.mnuWhitespace = in.lenient("the whitespace switch") == -1 ? -1 : 0;
        loaded.mnuIgnoreEmptyP = in.lenient("the empty-paragraph switch") == -1 ? -1 : 0;
        const bool hyperlinks = in.lenient("the hyperlink switch") == 1;
        // The texts are read even when the switch is off, so that the lines after them stay at
        // their positions.
        std::string tag = in.text("the hyperlink tag");
        std::string attribute = in.text("the hyperlink attribute");
        std::string replace = in.text("the hyperlink replacement");
        if (hyperlinks || !load) {
            loaded.chkHyperlinks = hyperlinks ? 1 : 0;
            loaded.cmbHyperlinks = std::move(tag);
            loaded.txtHyperlinkAttribute = std::move(attribute);
            loaded.txtHyperlinkReplace = std::move(replace);
        }
        const bool lists = in.lenient("the list switch") == 1;
        std::string listTag = in.text("the list tag");
        std::string listItem = in.text("the list item tag");
        if (lists || !load) {
            loaded.chkLists = lists ? 1 : 0;
            loaded.txtListTag = std::move(listTag);
            loaded.txtListItem = std::move(listItem);
        }
        const bool insertBefore = in.lenient("the insert-before switch") == 1;
        std::array<std::string, 4> insert = {in.text("tag A"), in.text("tag B"),
                                             in.text("the first attribute"),
                                             in.text("the second attribute")};
        if (insertBefore || !load) {
            loaded.chkInsertBefore = insertBefore ? 1 : 0;
            loaded.txtTagA = std::move(insert[0]);
            loaded.txtTagB = std::move(insert[1]);
            loaded.txtAt1 = std::move(insert[2]);
            loaded.txtAt2 = std::move(insert[3]);
        }
        const bool counter = in.lenient("the counter switch") == 1;
        if (counter || !load) loaded.chkAutoIncrement = counter ? 1 : 0;

        // The file may also stop after the counter switch; once the attribute value is there, all
        // nine reserved lines must follow, though their content is not checked and lines after
        // them are ignored.
        if (!in.atEnd()) {
            loaded.txtAttValue = in.text("the attribute value");
            for (int n = 17; n <= 25; ++n) in.text("reserved line " + std::to_string(n));
        }
    }
    rules = std::move(loaded);
}

// A ".rul" as the program writes it: at least the head and the rows, with numbers where the
// switches of lines 3 and 8 and the first row's level stand.
bool laidOutAsRul(std::string_view bytes) {
    const std::vector<std::string_view> lines = splitLines(bytes);
    if (lines.size() < 332) return false;
    const auto numberIn = [&](std::size_t line, long low, long high) {
        const std::optional<long> value = strictNumber(lines[line - 1]);
        return value && *value >= low && *value <= high;
    };
    return numberIn(3, 0, 1) && numberIn(8, 0, 1) && numberIn(16, 1, 5);
}

// A rule file's bytes. A rule file is a few KiB of text: anything far larger is something
// else and is not read whole; NUL bytes mean a binary file or UTF-16 text.
std::string readRuleBytes(const std::string& path) {
    std::string bytes;
    try {
        // The size-limit failure is recognised by the start of its reason and reworded; other read
        // failures pass on with no line.
        bytes = ReadWholeFile(path, kMaxRuleFileSize, "1 MiB");
    } catch (const FileReadError& e) {
        const std::string reason = e.reason();
        throw RuleFileError(
            path, 0,
            reason.starts_with("is larger than") ? "is not a rule file: it " + reason : reason);
    }
    if (bytes.find('\0') != std::string::npos) {
        throw RuleFileError(path, 0,
                            "is not a rule file: it holds NUL bytes (a binary file, or text in "
                            "UTF-16)");
    }
    return bytes;
}

}  // namespace

void ParseRuleFile(std::string_view bytes, const std::string& fileName, RuleSet& rules) {
    parseRul(bytes, fileName, rules, RulReading::Load);
}

RuleFileForm RuleFileFormOf(std::string_view bytes) {
    // The layout test comes first, so a ".rul" whose opening looks like TOML is still read as one;
    // content that is neither is parsed as ".rul" so its errors name a line.
    if (laidOutAsRul(bytes)) return RuleFileForm::Rul;
    return StartsLikeToml(bytes) ? RuleFileForm::Toml : RuleFileForm::Rul;
}

std::optional<RuleFileForm> RuleFileFormOfName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Lowercases ASCII letters only; extension() takes the part from the last dot, so
    // "rules.tagloom.TOML" gives ".toml", and a name without a dot gives none.
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".rul") return RuleFileForm::Rul;
    if (extension == ".toml") return RuleFileForm::Toml;
    return std::nullopt;
}

RuleFileForm ParseRules(std::string_view bytes, const std::string& fileName, RuleSet& rules) {
    const RuleFileForm form = RuleFileFormOf(bytes);
    if (form == RuleFileForm::Toml) {
        ParseRuleToml(bytes, fileName, rules);
    } else {
        ParseRuleFile(bytes, fileName, rules);
    }
    return form;
}

RuleSet ReadRuleFileContent(std::string_view bytes, const std::string& fileName) {
    RuleSet content;
    if (RuleFileFormOf(bytes) == RuleFileForm::Toml) {
        // Keep, like RulReading::Content, makes the reader report what is stored rather than what
        // a load applies.
        ParseRuleToml(bytes, fileName, content, StoredPlaceholders::Keep);
    } else {
        parseRul(bytes, fileName, content, RulReading::Content);
    }
    return content;
}

std::string RuleFileBytes(const RuleSet& rules, RuleFileForm form, const std::string& fileName) {
    if (form == RuleFileForm::Toml) return FormatRuleToml(rules);
    return EncodeRuleFile(FormatRuleFile(rules, fileName));
}

RuleFileForm LoadRuleFile(const std::string& path, RuleSet& rules) {
    // Errors from reading the bytes pass on unchanged; only parse errors are reworded below.
    const std::string bytes = readRuleBytes(path);
    RuleSet loaded = rules;
    RuleFileForm form = RuleFileForm::Rul;
    try {
        form = ParseRules(bytes, path, loaded);
    } catch (const RuleFileError& e) {
        // For content with control bytes the error keeps its line and reason, prefixed with the
        // verdict that the file is not a rule file.
        if (!hasControlBytes(bytes)) throw;
        throw RuleFileError(path, e.line(),
                            "is not a rule file (it holds control bytes): " + e.reason());
    }
    loaded.txtRuleset = path;
    rules = std::move(loaded);
    return form;
}

void ConvertRuleFile(const std::string& from, const std::string& to) {
    // The target name is checked before from is read, so a bad name fails before anything is read
    // or written.
    const std::optional<RuleFileForm> form = RuleFileFormOfName(to);
    if (!form) {
        throw RuleFileError(to, 0,
                            "names no rule-set form: end the name in .rul or .toml (for example "
                            "rules.tagloom.toml)");
    }
    // Content reading keeps the fields and placeholders a load would drop, so nothing is lost in
    // the new form.
    RuleSet content = ReadRuleFileContent(readRuleBytes(from), from);
    SaveRuleFile(to, content, *form);
}

void SaveRuleFile(const std::string& path, RuleSet& rules, RuleFileForm form) {
    // All bytes are built before writing, so a text holding a line break throws before the file is
    // touched.
    const std::string bytes = RuleFileBytes(rules, form, path);

    try {
        WriteFileAtomically(path, bytes);
    } catch (const FileWriteError& e) {
        throw RuleFileError(path, 0, e.what());
    }
    // txtRuleset changes only after the write succeeded.
    rules.txtRuleset = path;
}

}  // namespace tagloom
