#pragma once

namespace linkbar::ui {

// Where the side bar belongs at the top edge of the screen, decided from where the window system
// has it and whether the pointer is over it. Plain arithmetic: the side bar applies the result.
//
// A top edge 20 pixels or less from the top of the screen (above it included) is docked: with the
// pointer away the side bar hides above the screen, leaving its bottom 5 pixels in sight; with
// the pointer on it, it comes down to top 0. A side bar lower than that never moves by itself.
class DockingRule
{
public:
    static constexpr int kDockDistance = 20;
    static constexpr int kVisibleWhenHidden = 5;

    enum class State {
        Undocked, // top below the docking distance: left alone
        Shown,    // docked and in sight (at top 0, or anywhere at the top edge not yet hidden)
        Hidden,   // docked, above the screen but for the bottom 5 pixels
    };
    enum class Move {
        None,
        Show, // to top 0
        Hide, // to hiddenTop(height)
    };

    // The top of a hidden side bar `height` pixels high.
    static int hiddenTop(int height);
    static State stateAt(int top, int height);
    // What to do about a side bar at `top`, `height` pixels high.
    static Move decide(int top, int height, bool pointerOver);
    // The top that `move` asks for; `top` itself for Move::None.
    static int targetTop(Move move, int top, int height);
};

} // namespace linkbar::ui
