/*
 * Writes out what a WordDocument reports, paragraph by paragraph, as escaped text lines, followed
 * by the reader's warnings. It asks the document for each paragraph's style, list kind and level,
 * text, formatted runs, notes and links by 1-based index.
 */
#include "source/DocumentDump.h"

#include <cstdio>

namespace tagloom {

namespace {

// Bytes below 32, 127 and the backslash become \xNN with two lower-case hex digits (a tab gives
// \x09, a backslash \x5c). Escaping the backslash keeps the output unambiguous. Bytes from 128 up
// pass unchanged, so UTF-8 text stays readable.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 32 || c == '\\' || c == 127) {
            char buffer[8];
            // The escape is four characters plus the terminator, so the buffer of 8 always holds
            // it.
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

std::string DumpDocument(const WordDocument& document) {
    std::string out;
    const std::int64_t count = document.paragraphCount();
    out += "paragraphs: " + std::to_string(count) +
           " characters: " + std::to_string(document.characterCount()) + "\n";
    for (std::int64_t i = 1; i <= count; ++i) {
        const ListInfo list = document.listInfo(i);
        out += "[" + std::to_string(i) + "] style=\"" + escaped(document.paragraphStyle(i)) +
               "\" list=" + std::to_string(static_cast<int>(list.kind)) + "/" +
               std::to_string(list.level) + "\n";
        out += "  text: " + escaped(document.paragraphText(i)) + "\n";
        for (const FormatRun& run : document.formatRuns(i)) {
            const CharFormat& f = run.format;
            // A run equal to a default CharFormat adds nothing, so only runs with some format are
            // listed.
            if (f == CharFormat{}) continue;
            out += "  run " + std::to_string(run.start) + "+" + std::to_string(run.length);
            if (f.bold) out += " bold";
            if (f.italic) out += " italic";
            if (f.smallCaps) out += " smallcaps";
            if (f.underline != UnderlineNone) out += " underline=" + std::to_string(f.underline);
            out += "\n";
        }
        for (const FootnoteRef& note : document.footnotes(i)) {
            out += (note.endnote ? "  endnote " : "  note ") + std::to_string(note.offset) + " #" +
                   std::to_string(note.number) + ": " + escaped(note.text) + "\n";
        }
        for (const HyperlinkSpan& link : document.hyperlinks(i)) {
            out += "  link " + std::to_string(link.start) + "+" + std::to_string(link.length) +
                   " \"" + escaped(link.address) + "\": " + escaped(link.displayText) + "\n";
        }
    }
    for (const std::string& warning : document.warnings())
        out += "warning: " + escaped(warning) + "\n";
    return out;
}

}  // namespace tagloom
