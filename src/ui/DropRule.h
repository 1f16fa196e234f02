#pragma once

#include <QRect>
#include <optional>

namespace linkbar {
class Node;
}

namespace linkbar::ui {

// Where a drop on the tree lands, decided from what lies under the drop point. Plain decisions
// on the address book's nodes: the side bar finds the row under the pointer, applies the result
// and marks the place.
//
// A link becomes the last entry of the category of the node under the pointer. A node of the
// tree moves: an entry onto a category (its last entry), just below an open category that shows
// entries (its first entry), or above, on or below another entry (before it on its upper half,
// after it on its lower half); a category above or below another category, or below the last row
// (the last category). Nothing is dropped into the Favorites category, nothing leaves it, and no
// node goes inside itself.
class DropRule
{
public:
    // Where on a row the pointer is: on it, at its upper or lower edge, or below the last row.
    enum class Place { On, Above, Below, Nowhere };
    struct Spot
    {
        Place place = Place::Nowhere;
        bool upperHalf = false; // on the upper half of the row
    };
    // The spot at height `y` of the row `row`, in the same coordinates.
    static Spot spotOn(const QRect& row, int y);

    // What lies under the drop point.
    struct Target
    {
        Node* node = nullptr; // the row's node; nullptr below the last row
        Spot spot;
        bool open = false; // the row's branch is expanded
    };
    // Where a moved node goes: its new parent (nullptr: among the categories) and its row there,
    // counted once it has left its old place.
    struct Landing
    {
        Node* parent = nullptr;
        int row = 0;
    };
    // Where `node` lands when dropped on `target` in a book of `categoryCount` categories;
    // nothing when it may not go there.
    static std::optional<Landing> moveTo(const Node* node, const Target& target, int categoryCount);

    // The category a link dropped on `under` joins (the selected node when it was dropped below
    // the last row), or nullptr when it is refused.
    static Node* linkCategory(Node* under);
};

} // namespace linkbar::ui
