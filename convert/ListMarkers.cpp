#include "convert/ListMarkers.h"

#include <algorithm>
#include <string>

#include "convert/Markers.h"

namespace tagloom {

namespace {

// Word numbers list levels 1 to 9.
constexpr int kDeepestListLevel = 9;

// before == kNoNode appends at the end of parent.
void insertComments(XmlTree& tree, NodeId parent, NodeId before, std::string_view text, int count) {
    for (int i = 0; i < count; ++i)
        tree.insertBefore(parent, tree.createComment(std::string(text)), before);
}

}  // namespace

// Closes the open levels where they were opened: in front of the element when it hangs under
// the same parent, else at the end of that parent, whose content all comes before the element
// (or, when the element hangs inside it, encloses the element: then the list does too).
void ListDetector::close(XmlTree& tree, NodeId parent, NodeId element) {
    insertComments(tree, listParent_, parent == listParent_ ? element : kNoNode, markers::kListEnd,
                   currentLevel_);
    currentLevel_ = 0;
}

void ListDetector::paragraph(XmlTree& tree, const ListInfo& list, NodeId parent, NodeId element) {
    if (list.inList()) {
        const int level = std::clamp(list.level, 1, kDeepestListLevel);
        if (!inList_) {
            inList_ = true;
            currentLevel_ = 0;
        } else if (parent != listParent_) {
            // The list's tags must nest with the elements: close it under the old parent and
            // open it again under the new one.
            close(tree, parent, element);
        }
        listParent_ = parent;
        const int previousLevel = currentLevel_;
        currentLevel_ = level;
        if (currentLevel_ < previousLevel)
            insertComments(tree, parent, element, markers::kListEnd, previousLevel - currentLevel_);
        if (previousLevel < currentLevel_)
            insertComments(tree, parent, element, markers::kListStart,
                           currentLevel_ - previousLevel);
        insertComments(tree, parent, element, markers::kItemStart, 1);
        tree.appendChild(parent, tree.createComment(std::string(markers::kItemEnd)));
    } else if (inList_) {
        inList_ = false;
        close(tree, parent, element);
    }
}

void ListDetector::finish(XmlTree& tree) {
    if (!inList_) return;
    inList_ = false;
    insertComments(tree, listParent_, kNoNode, markers::kListEnd, currentLevel_);
    currentLevel_ = 0;
}

}  // namespace tagloom
