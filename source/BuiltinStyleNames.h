// The names Word shows for its built-in styles, which files store under internal names.
#pragma once

#include <string>
#include <string_view>

namespace tagloom {

// Word stores its built-in styles under fixed internal names, many in lower case ("heading 1",
// "footnote text", "annotation text"; ECMA-376 17.7.4.9 and the latent styles of 17.7.4.5),
// and shows them under their display names ("Heading 1", "Footnote Text", "Comment Text").
// Gives the display name of a built-in style (the stored name is matched without regard to
// ASCII case, as Word matches style names); any other name comes back unchanged.
std::string DisplayStyleName(std::string_view storedName);

}  // namespace tagloom
