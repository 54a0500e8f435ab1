// Word lists into list and item markers (comments) around the paragraphs' elements.
#pragma once

#include "convert/XmlTree.h"
#include "source/WordDocument.h"

namespace tagloom {

class ListDetector {
public:
    // After the paragraph's element was appended to parent: places the markers of a list
    // paragraph around it, or closes the list before the first paragraph after a list.
    void paragraph(XmlTree& tree, const ListInfo& list, NodeId parent, NodeId element);

private:
    int previousLevel_ = 0;
    int currentLevel_ = 0;
    int firstLevel_ = 0;
    bool inList_ = false;
};

}  // namespace tagloom
