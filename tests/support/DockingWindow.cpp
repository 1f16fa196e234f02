/*
 * Builds a bare window of a title strip, a body, a tool bar and a bottom strip, and hands these
 * parts with two timers to a SideBarDocking. From then on control reaches the docking by two ways:
 * timer ticks by signal, and mouse events on the title and bottom strips through eventFilter.
 */
#include "support/DockingWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace testsupport {

using linkbar::ui::SideBarDocking;

DockingWindow::DockingWindow(int top)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DockingWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A top-level window would otherwise be held to its layout's minimum, here at least 25 + 24 +
    // 23 = 72 pixels high, and could not be made smaller.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    title = new QLabel(QStringLiteral("title"), this);
    title->setFixedHeight(25);
    layout->addWidget(title);
    body = new QFrame(this);
    body->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(body, 1);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    toolBar = new QWidget(body);
    toolBar->setFixedHeight(24);
    inner->addWidget(toolBar);
    auto* stretch = new QWidget(body);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    inner->addWidget(stretch, 1);
    bottom = new QLabel(QStringLiteral("bottom"), body);
    bottom->setFixedHeight(23);
    // Moves arrive with no button held too, so bottomDragged sees plain hovering as well.
    bottom->setMouseTracking(true);
    inner->addWidget(bottom);

    watchTimer = new QTimer(this);
    hideTimer = new QTimer(this);
    docking = new SideBarDocking({this, title, body, toolBar, bottom, watchTimer, hideTimer});
    connect(watchTimer, &QTimer::timeout, docking, &SideBarDocking::watchTick);
    connect(hideTimer, &QTimer::timeout, docking, &SideBarDocking::hideTick);
    // The filters go on after docking is made because eventFilter uses the pointer without
    // checking it.
    title->installEventFilter(this);
    bottom->installEventFilter(this);

    resize(SideBarDocking::kWidth, docking->screenHeight() - SideBarDocking::kScreenMargin);
    show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.left() + (screen.width() - width()) / 2, screen.top() + top);
    watchTimer->start();
    hideTimer->start();
}

bool DockingWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse != nullptr && watched == title) {
        // Every mouse event on the title other than a press, a release included, counts as a drag.
        if (event->type() == QEvent::MouseButtonPress)
            docking->titlePressed(mouse);
        else
            docking->titleDragged(mouse);
    } else if (mouse != nullptr && watched == bottom) {
        if (event->type() == QEvent::MouseMove)
            docking->bottomDragged(mouse);
        else if (event->type() == QEvent::MouseButtonRelease)
            docking->bottomReleased(mouse);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace testsupport
