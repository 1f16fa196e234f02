#pragma once

#include "ui/SideBarDocking.h"

#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace testsupport {

// A window shaped like the side bar (a title strip over a body holding a tool bar, an empty
// stretch where the tree would be and the bottom strip) with its docking part wired as the side
// bar wires it, and nothing else: no book, no tree, no menu. Made at `top` on the primary
// screen, centred across it, at the side bar's height for that screen, and shown.
class DockingWindow : public QWidget
{
public:
    explicit DockingWindow(int top);

    QLabel* title = nullptr;
    QFrame* body = nullptr;
    QWidget* toolBar = nullptr;
    QLabel* bottom = nullptr;
    QTimer* watchTimer = nullptr; // the side bar's Timer1
    QTimer* hideTimer = nullptr;  // and Timer2
    linkbar::ui::SideBarDocking* docking = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace testsupport
