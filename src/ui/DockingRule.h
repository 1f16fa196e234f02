#pragma once

namespace linkbar::ui {

// Where the side bar belongs at the top edge of its monitor, decided from where the window
// system has it and whether the pointer is over it. Plain arithmetic: the side bar applies the
// result.
//
// A top edge 20 pixels or less from the top of the monitor (above it included) is docked: with
// the pointer away the side bar hides, leaving a strip 5 pixels high at the top edge that shows
// its bottom 5 pixels; with the pointer on it, it comes down to the top edge. A side bar lower
// than that never moves by itself.
class DockingRule
{
public:
    static constexpr int kDockDistance = 20;
    static constexpr int kVisibleWhenHidden = 5;

    enum class State {
        Undocked, // top below the docking distance: left alone
        Shown,    // docked and in sight (at the top edge, or anywhere near it not yet hidden)
        Hidden,   // docked and shrunk to the strip at the top edge
    };
    enum class Move {
        None,
        Show, // to the top edge, at full height
        Hide, // to the strip at the top edge
    };

    // `top` is measured from the top edge of the side bar's monitor; `hidden` tells whether the
    // side bar is shrunk to its strip now.
    // Whether a side bar in sight with its top edge there is docked.
    static bool docksAt(int top) { return top <= kDockDistance; }
    static State stateAt(int top, bool hidden);
    static Move decide(int top, bool hidden, bool pointerOver);
};

} // namespace linkbar::ui
