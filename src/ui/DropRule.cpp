/*
 * Decides where a dragged node or link may land, without changing the tree. The pointer's height
 * on a row first becomes a spot; moveTo() then turns that spot and the row's node into a parent
 * and a row, or refuses. Links take a simpler path that needs just the node under the pointer.
 */
#include "ui/DropRule.h"

#include "favorites/FavoritesCategory.h"
#include "model/Node.h"

#include <algorithm>

namespace linkbar::ui {

// For a row 20 high with its top at 100 the margin is 5: heights 100 to 104 are Above, 105 to 114
// On, and 115 to 119 Below.
DropRule::Spot DropRule::spotOn(const QRect& row, int y)
{
    // The edges are a quarter of the row each, but never too thin to hit or thick enough to
    // leave no middle.
    const int margin = std::clamp(row.height() / 4, 2, 12);
    Spot spot;
    if (y < row.top() + margin)
        spot.place = Place::Above;
    else if (y > row.bottom() - margin)
        spot.place = Place::Below;
    else
        spot.place = Place::On;
    spot.upperHalf = y <= row.center().y();
    return spot;
}

std::optional<DropRule::Landing> DropRule::moveTo(const Node* node, const Target& target,
                                                  int categoryCount)
{
    if (favorites::inFavoritesCategory(node))
        return std::nullopt;
    Node* on = target.node;
    const Place place = target.spot.place;
    Landing landing; // the row counted while the node still stands in its place
    if (node->isCategory()) {
        // Below the last row of 5 categories this is 5; the correction at the end makes it 4, the
        // last row once the node has left.
        if (on == nullptr)
            landing.row = categoryCount;
        else if (!on->isCategory() || place == Place::On)
            return std::nullopt;
        else
            landing.row = on->row() + (place == Place::Below ? 1 : 0);
    } else {
        if (on == nullptr)
            return std::nullopt;
        if (on->isCategory()) {
            if (place == Place::On) {
                landing.parent = on;
                landing.row = on->childCount();
            } else if (place == Place::Below && on->childCount() > 0 && target.open) {
                landing.parent = on;
                landing.row = 0;
            } else {
                return std::nullopt;
            }
        } else {
            landing.parent = on->parent();
            const bool before =
                place == Place::Above || (place == Place::On && target.spot.upperHalf);
            landing.row = on->row() + (before ? 0 : 1);
        }
        if (favorites::inFavoritesCategory(landing.parent))
            return std::nullopt;
        // Starts at the new parent itself, so dropping a node onto itself is refused as well as
        // dropping it deeper in its own branch.
        for (const Node* p = landing.parent; p != nullptr; p = p->parent()) {
            if (p == node)
                return std::nullopt;
        }
    }
    // Leaving the old place moves later siblings up by one: a node at row 2 dropped below row 4
    // gets 5, then 4. Under another parent nothing shifts.
    if (node->parent() == landing.parent && landing.row > node->row())
        --landing.row;
    return landing;
}

Node* DropRule::linkCategory(Node* under)
{
    if (under == nullptr)
        return nullptr;
    // Climbs to the top level, so a link dropped on a nested entry joins the category at the root
    // of that branch.
    Node* category = under;
    while (category->parent() != nullptr)
        category = category->parent();
    return favorites::inFavoritesCategory(category) ? nullptr : category;
}

} // namespace linkbar::ui
