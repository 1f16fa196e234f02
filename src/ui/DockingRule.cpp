#include "ui/DockingRule.h"

namespace linkbar::ui {

DockingRule::State DockingRule::stateAt(int top, bool hidden)
{
    // A hidden side bar stands at the top edge, whatever it covered before.
    if (hidden)
        return State::Hidden;
    return docksAt(top) ? State::Shown : State::Undocked;
}

DockingRule::Move DockingRule::decide(int top, bool hidden, bool pointerOver)
{
    switch (stateAt(top, hidden)) {
    case State::Undocked:
        return Move::None;
    case State::Hidden:
        return pointerOver ? Move::Show : Move::None;
    case State::Shown:
        break;
    }
    if (pointerOver)
        return top == 0 ? Move::None : Move::Show;
    return Move::Hide;
}

} // namespace linkbar::ui
