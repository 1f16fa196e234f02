// The side bar's docking at the top edge of the screen, moving and sizing.
//
// The side bar docks when its top edge is 20 pixels or less from the top of the screen (above it
// included): Timer1 watches the pointer, and while the pointer is anywhere but over the side bar,
// Timer2 hides it above the screen, leaving its bottom 5 pixels (the bottom strip) in sight.
// When the pointer touches that strip, the side bar drops back to the top edge.
#include "ui/Unit1.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace linkbar::ui {

namespace {

// A top edge this far from the top of the screen, or less, docks.
constexpr int kDockDistance = 20;
// How much of a hidden side bar stays on the screen.
constexpr int kVisibleWhenHidden = 5;
// Below this height the bottom strip no longer changes the height.
constexpr int kSmallestDragHeight = 80;
constexpr int kWideWidth = 2 * Tlinkbarfrm::kWidth;
// Ticks without a change before the watch slows down.
constexpr int kTicksBeforeQuiet = 10;

const char kDragCaption[] = "拖动调整高度";
const char kRestoreCaption[] = "右击恢复大小";

// Hidden above the screen with only its bottom strip showing.
int hiddenTop(const QWidget& window)
{
    return kVisibleWhenHidden - window.frameGeometry().height();
}

} // namespace

void Tlinkbarfrm::Timer1Timer()
{
    const QPoint pointer = QCursor::pos();
    // Only a point inside the side bar's rectangle can be over it: the look-up of the window
    // under the pointer is needed for those alone.
    const bool over =
        frameGeometry().contains(pointer) && TopLevelControlNameAt(pointer) == objectName();
    if (over) {
        Timer2->stop();
        if (y() <= kDockDistance && y() != 0)
            move(x(), 0);
    } else if (!Timer2->isActive() && y() != hiddenTop(*this)) {
        // A running Timer2 keeps its own schedule; a hidden side bar gives it nothing to do.
        Timer2->start();
    }
    if (y() > kDockDistance) {
        // Undocked, no tick can change anything until the window moves again (moveEvent).
        Timer1->stop();
        Timer2->stop();
        return;
    }
    // Docked and settled (hidden with the pointer away, or shown with the pointer on it): the
    // window system's enter and leave events wake the watch, and a slow tick catches whatever
    // such an event may miss.
    const bool settled = over == m_wasOver && y() == m_lastTop && !Timer2->isActive();
    m_wasOver = over;
    m_lastTop = y();
    if (!settled)
        watchPointerClosely();
    else if (++m_quietTicks == kTicksBeforeQuiet)
        Timer1->setInterval(kQuietPollInterval);
}

void Tlinkbarfrm::watchPointerClosely()
{
    m_quietTicks = 0;
    if (Timer1->interval() != kPollInterval || !Timer1->isActive()) {
        Timer1->setInterval(kPollInterval);
        Timer1->start();
    }
}

void Tlinkbarfrm::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (y() <= kDockDistance) {
        watchPointerClosely();
        Timer1Timer();
    }
}

void Tlinkbarfrm::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (y() <= kDockDistance) {
        watchPointerClosely();
        Timer1Timer();
    }
}

void Tlinkbarfrm::Timer2Timer()
{
    if (y() <= kDockDistance && y() != hiddenTop(*this))
        move(x(), hiddenTop(*this));
    // Hidden now, or undocked: further ticks would change nothing until Timer1 finds the
    // side bar somewhere else.
    Timer2->stop();
}

void Tlinkbarfrm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Wherever it went, the next tick decides whether it docks there.
    watchPointerClosely();
}

void Tlinkbarfrm::Panel1MouseDown(QMouseEvent* event)
{
    if (m_dragButton != Qt::NoButton)
        return;
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove())
        return;
    // No system move (no window manager, or one that does not offer it): the title strip moves
    // the window with the pointer until the button goes up.
    m_dragButton = event->button();
    m_dragOffset = event->globalPosition().toPoint() - pos();
    Panel1->grabMouse();
}

void Tlinkbarfrm::followTitleDrag(QMouseEvent* event)
{
    if (m_dragButton == Qt::NoButton)
        return;
    if (event->type() == QEvent::MouseMove) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    } else if (event->type() == QEvent::MouseButtonRelease && event->button() == m_dragButton) {
        m_dragButton = Qt::NoButton;
        Panel1->releaseMouse();
    }
}

int Tlinkbarfrm::smallestHeight() const
{
    // The tree gives up all its room first.
    return Panel1->minimumHeight() + 2 * Panel2->frameWidth() + ToolBar1->minimumHeight() +
           Panel3->minimumHeight();
}

void Tlinkbarfrm::Panel3MouseMove(QMouseEvent* event)
{
    // While the left button is held the strip has the pointer to itself, and y is measured from
    // the strip's top edge wherever the pointer is: the bottom edge follows the pointer.
    if ((event->buttons() & Qt::LeftButton) && height() >= kSmallestDragHeight) {
        const int wanted = height() + qRound(event->position().y());
        // One fast move can ask for any height, even none at all; the window keeps the bottom
        // strip in sight, so that a right click on it can always restore the height.
        resize(width(), std::max(wanted, smallestHeight()));
    }
    if (height() < kSmallestDragHeight)
        Panel3->setText(QString::fromUtf8(kRestoreCaption));
}

void Tlinkbarfrm::Panel3MouseUp(QMouseEvent* event)
{
    // A right press does not keep the pointer: the release counts over the strip only.
    if (event->button() != Qt::RightButton || !Panel3->rect().contains(event->position().toPoint()))
        return;
    resize(width(), screenHeight() - kScreenMargin);
    Panel3->setText(QString::fromUtf8(kDragCaption));
}

void Tlinkbarfrm::ToolButton6Click()
{
    resize(width() == kWidth ? kWideWidth : kWidth, height());
}

QString Tlinkbarfrm::TopLevelControlNameAt(const QPoint& screenPoint) const
{
    // Only the program's own windows are found here: another program's window, or none, at the
    // point gives nothing. Menus and message boxes are windows of their own.
    const QWidget* widget = QApplication::widgetAt(screenPoint);
    return widget ? widget->window()->objectName() : QString();
}

} // namespace linkbar::ui
