// The saved tree on lines: every tag on a line of its own, start tags after an empty line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/XmlTree.h"

namespace tagloom {

// Lays out text as it arrives in pieces. Every ">" is followed by a line end and every "<"
// preceded by an empty line, except that an end tag has one line end before it, and none at
// all (nor its element's start tag after it) in an empty element: the same as replacing ">" by
// ">\r\n", "<" by "\r\n\r\n<", then "\r\n</" by "</" and ">\r\n\r\n</" by "></", one after the
// other. The pieces appended, then finish(), give what laying out their concatenation gives.
class LayoutWriter : public TextSink {
public:
    explicit LayoutWriter(std::string& out) : out_(out) {}
    void append(std::string_view text) override;
    void appendCopies(std::string_view text, std::uint64_t count) override;
    // Lays out what was held back for the characters that might follow.
    void finish();

private:
    // Lays out text[from, upTo); a character beyond text is none (the text's end), one before
    // it is before_.
    void layOut(std::string_view text, std::size_t from, std::size_t upTo);
    void hold(std::string_view text, std::size_t from);

    std::string& out_;
    // The last characters, which wait for the two that follow them, and the one before them.
    std::string held_;
    char before_ = 0;
    std::vector<char> buffer_;
};

// Lays out the whole text at once.
void LayOut(std::string& working, std::string& scratch);

}  // namespace tagloom
