// The marker tokens the run leaves in element text, and that the post-processing turns into tags.
#pragma once

#include <string>
#include <string_view>

#include "convert/TextReplace.h"

namespace tagloom::markers {

inline constexpr std::string_view kBoldStart = "~63254627-b-start~";
inline constexpr std::string_view kBoldEnd = "~63254627-b-end~";
inline constexpr std::string_view kItalicStart = "~63254627-i-start~";
inline constexpr std::string_view kItalicEnd = "~63254627-i-end~";
inline constexpr std::string_view kUnderlineStart = "~63254627-ul-start~";
inline constexpr std::string_view kUnderlineEnd = "~63254627-ul-end~";
inline constexpr std::string_view kSmallCapsStart = "~63254627-sc-start~";
inline constexpr std::string_view kSmallCapsEnd = "~63254627-sc-end~";
inline constexpr std::string_view kFootnoteStart = "~63254627-fn-start~";
inline constexpr std::string_view kFootnoteSpitz = "~63254627-fn-spitz~";
inline constexpr std::string_view kFootnoteEnd = "~63254627-fn-end~";
inline constexpr std::string_view kLinkStart = "~63254627-hl-start~";
inline constexpr std::string_view kLinkSpitz = "~63254627-hl-spitz~";
inline constexpr std::string_view kLinkEnd = "~63254627-hl-end~";
inline constexpr std::string_view kLineBreak = "~63254627-br~";

// List markers are comments in the tree.
inline constexpr std::string_view kListStart = "LIST-65454-start";
inline constexpr std::string_view kListEnd = "LIST-65454-end";
inline constexpr std::string_view kItemStart = "li-65454-start";
inline constexpr std::string_view kItemEnd = "li-65454-end";

inline constexpr std::string_view kObjectComment = "<!-- unknown object -->";

inline std::string childStart(int row) {
    return "~63254627-tagchild-" + NumberWithBlank(row) + "-start~";
}
inline std::string childEnd(int row) {
    return "~63254627-tagchild-" + NumberWithBlank(row) + "-end~";
}

}  // namespace tagloom::markers
