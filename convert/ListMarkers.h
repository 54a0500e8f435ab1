// Word lists into list and item markers (comments) around the paragraphs' elements.
#pragma once

#include "convert/XmlTree.h"
#include "source/WordDocument.h"

namespace tagloom {

// The list tags always balance: a list closes every level it opened, a list that hangs under
// another parent than its earlier paragraphs is closed there and reopened under the new one,
// and a list still open at the end of the run is closed by finish().
class ListDetector {
public:
    // After the paragraph's element was appended to parent: places the markers of a list
    // paragraph around it, or closes the list before the first paragraph after a list.
    void paragraph(XmlTree& tree, const ListInfo& list, NodeId parent, NodeId element);
    // After the last paragraph: closes a list that is still open.
    void finish(XmlTree& tree);
    // Where the open list's levels close, while a list is open (kNoNode otherwise).
    NodeId openListParent() const { return inList_ ? listParent_ : kNoNode; }

private:
    void close(XmlTree& tree, NodeId parent, NodeId element);

    int currentLevel_ = 0;  // the latest list paragraph's level: as many list levels are open
    bool inList_ = false;
    NodeId listParent_ = kNoNode;  // where the open levels' start markers stand
};

}  // namespace tagloom
