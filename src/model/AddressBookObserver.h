#pragma once

namespace linkbar {

class Node;

// Told about every change to the tree, before and after, so that a view can follow it.
// `parent` is nullptr for the list of categories.
class AddressBookObserver
{
public:
    virtual ~AddressBookObserver() = default;
    virtual void nodesAboutToBeInserted(Node* parent, int first, int last) = 0;
    virtual void nodesInserted() = 0;
    virtual void nodesAboutToBeRemoved(Node* parent, int first, int last) = 0;
    virtual void nodesRemoved() = 0;
    // One node moves, with its subtree, from row `from` of `oldParent` to stand before row
    // `before` of `newParent` (rows counted before the move).
    virtual void nodeAboutToBeMoved(Node* oldParent, int from, Node* newParent, int before) = 0;
    virtual void nodeMoved() = 0;
    virtual void nodeTextChanged(Node* node) = 0;
    // An entry's address line was replaced; the tree shows nothing of it.
    virtual void addressChanged(Node* entry) = 0;
    virtual void aboutToReset() = 0;
    virtual void resetDone() = 0;
};

} // namespace linkbar
