// The symbol fonts Word documents use for bullets, Greek letters and signs: a character stored
// in one of them shows a glyph that Unicode has under another code.
#pragma once

#include <cstdint>
#include <string_view>

namespace tagloom {

enum class SymbolFont : std::uint8_t { None, Symbol, Wingdings, Webdings };

// The font by its name as a document names it ("Symbol", "wingdings"); None for text fonts.
SymbolFont SymbolFontNamed(std::string_view name);

// The Unicode character a code of the font shows. Word stores such codes either as they are
// (0x20 to 0xFF) or moved into the private use area (0xF020 to 0xF0FF); both are read. A code
// outside those ranges, or one the font leaves empty, comes back unchanged.
char32_t SymbolCharacter(SymbolFont font, char32_t code);

}  // namespace tagloom
