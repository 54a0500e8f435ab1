// The marker tokens the run leaves in element text, and that the post-processing turns into tags.
#pragma once

#include <string>
#include <string_view>

#include "convert/TextReplace.h"

namespace tagloom::markers {

// Every marker lies between these two control characters. XML cannot carry them, so the text
// clean-up turns them into blanks (as the saved form does with every such character) before the
// markers go in: document text can never imitate a marker.
inline constexpr char kOpen = '\x0E';
inline constexpr char kClose = '\x0F';

inline constexpr std::string_view kBoldStart =
    "\x0E"
    "b-start"
    "\x0F";
inline constexpr std::string_view kBoldEnd =
    "\x0E"
    "b-end"
    "\x0F";
inline constexpr std::string_view kItalicStart =
    "\x0E"
    "i-start"
    "\x0F";
inline constexpr std::string_view kItalicEnd =
    "\x0E"
    "i-end"
    "\x0F";
inline constexpr std::string_view kUnderlineStart =
    "\x0E"
    "ul-start"
    "\x0F";
inline constexpr std::string_view kUnderlineEnd =
    "\x0E"
    "ul-end"
    "\x0F";
inline constexpr std::string_view kSmallCapsStart =
    "\x0E"
    "sc-start"
    "\x0F";
inline constexpr std::string_view kSmallCapsEnd =
    "\x0E"
    "sc-end"
    "\x0F";
inline constexpr std::string_view kFootnoteStart =
    "\x0E"
    "fn-start"
    "\x0F";
inline constexpr std::string_view kFootnoteSpitz =
    "\x0E"
    "fn-spitz"
    "\x0F";
inline constexpr std::string_view kFootnoteEnd =
    "\x0E"
    "fn-end"
    "\x0F";
inline constexpr std::string_view kLinkStart =
    "\x0E"
    "hl-start"
    "\x0F";
inline constexpr std::string_view kLinkSpitz =
    "\x0E"
    "hl-spitz"
    "\x0F";
inline constexpr std::string_view kLinkEnd =
    "\x0E"
    "hl-end"
    "\x0F";
inline constexpr std::string_view kLineBreak =
    "\x0E"
    "br"
    "\x0F";

// List markers are comments in the tree.
inline constexpr std::string_view kListStart = "LIST-65454-start";
inline constexpr std::string_view kListEnd = "LIST-65454-end";
inline constexpr std::string_view kItemStart = "li-65454-start";
inline constexpr std::string_view kItemEnd = "li-65454-end";

inline constexpr std::string_view kObjectComment = "<!-- unknown object -->";

inline std::string ChildStart(int row) {
    return "\x0E"
           "tagchild-" +
           NumberWithBlank(row) + "-start\x0F";
}
inline std::string ChildEnd(int row) {
    return "\x0E"
           "tagchild-" +
           NumberWithBlank(row) + "-end\x0F";
}

}  // namespace tagloom::markers
