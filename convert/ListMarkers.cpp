#include "convert/ListMarkers.h"

#include <string>

#include "convert/Markers.h"

namespace tagloom {

namespace {

void insertComments(XmlTree& tree, NodeId parent, NodeId before, std::string_view text, int count) {
    for (int i = 0; i < count; ++i) tree.insertBefore(parent, tree.createComment(std::string(text)), before);
}

}  // namespace

void ListDetector::paragraph(XmlTree& tree, const ListInfo& list, NodeId parent, NodeId element) {
    if (list.type > 0) {
        if (!inList_) {
            inList_ = true;
            firstLevel_ = list.level;
            previousLevel_ = 0;
        } else {
            previousLevel_ = currentLevel_;
        }
        currentLevel_ = list.level;
        if (currentLevel_ < previousLevel_)
            insertComments(tree, parent, element, markers::kListEnd, previousLevel_ - currentLevel_);
        if (previousLevel_ < currentLevel_)
            insertComments(tree, parent, element, markers::kListStart, currentLevel_ - previousLevel_);
        insertComments(tree, parent, element, markers::kItemStart, 1);
        tree.appendChild(parent, tree.createComment(std::string(markers::kItemEnd)));
    } else if (inList_) {
        inList_ = false;
        insertComments(tree, parent, element, markers::kListEnd, currentLevel_ - firstLevel_ + 1);
    }
}

}  // namespace tagloom
