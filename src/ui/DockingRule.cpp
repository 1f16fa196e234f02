#include "ui/DockingRule.h"

namespace linkbar::ui {

int DockingRule::hiddenTop(int height)
{
    return kVisibleWhenHidden - height;
}

DockingRule::State DockingRule::stateAt(int top, int height)
{
    if (top > kDockDistance)
        return State::Undocked;
    return top == hiddenTop(height) ? State::Hidden : State::Shown;
}

DockingRule::Move DockingRule::decide(int top, int height, bool pointerOver)
{
    if (top > kDockDistance)
        return Move::None;
    if (pointerOver)
        return top == 0 ? Move::None : Move::Show;
    return top == hiddenTop(height) ? Move::None : Move::Hide;
}

int DockingRule::targetTop(Move move, int top, int height)
{
    switch (move) {
    case Move::Show:
        return 0;
    case Move::Hide:
        return hiddenTop(height);
    case Move::None:
        break;
    }
    return top;
}

} // namespace linkbar::ui
