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
#include <QtMath>
#include <algorithm>

namespace linkbar::ui {

namespace {

// Below this height the bottom strip no longer changes the height.
constexpr int kSmallestDragHeight = 80;
constexpr int kWideWidth = 2 * Tlinkbarfrm::kWidth;
// Ticks without a change before the watch slows down.
constexpr int kTicksBeforeQuiet = 10;
// How far the pointer may move with the button held before a move the window manager
// promised, but does not carry out, is taken over by the title strip.
constexpr int kSystemMoveSlack = 3;

const char kDragCaption[] = "拖动调整高度";
const char kRestoreCaption[] = "右击恢复大小";

} // namespace

int Tlinkbarfrm::windowTop() const
{
    return m_reportedTop.value_or(y());
}

QRect Tlinkbarfrm::windowRect() const
{
    return QRect(QPoint(x(), windowTop()), frameGeometry().size());
}

bool Tlinkbarfrm::pointerOver(const QPoint& pointer) const
{
    // Only a point inside the side bar's rectangle can be over it: the look-up of the window
    // under the pointer is needed for those alone.
    return windowRect().contains(pointer) && TopLevelControlNameAt(pointer) == objectName();
}

void Tlinkbarfrm::applyDocking(DockingRule::Move decision)
{
    if (decision == DockingRule::Move::None)
        return;
    const int height = frameGeometry().height();
    move(x(), DockingRule::targetTop(decision, windowTop(), height));
}

void Tlinkbarfrm::windowSystemPointer(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        m_pointerInside = static_cast<QSinglePointEvent*>(event)->globalPosition();
        break;
    case QEvent::Leave:
        m_pointerInside.reset();
        break;
    default:
        break;
    }
}

QPoint Tlinkbarfrm::pointerPosition() const
{
    // Positions are whole pixels, rounded from the screen's own: on a screen of two screen
    // pixels to the pixel, the last screen row of the hidden side bar's strip lies at 4.5
    // pixels, which rounds to the pixel below the side bar. Where the window system's last
    // report inside the side bar still stands, its fraction tells the pixel the pointer is in.
    const QPoint rounded = QCursor::pos();
    if (m_pointerInside && m_pointerInside->toPoint() == rounded)
        return QPoint(qFloor(m_pointerInside->x()), qFloor(m_pointerInside->y()));
    return rounded;
}

void Tlinkbarfrm::Timer1Timer()
{
    const bool over = pointerOver(pointerPosition());
    const int top = windowTop();
    const int height = frameGeometry().height();
    const DockingRule::State state = DockingRule::stateAt(top, height);
    if (over) {
        Timer2->stop();
        applyDocking(DockingRule::decide(top, height, true));
    } else if (!Timer2->isActive() && state != DockingRule::State::Hidden) {
        // A running Timer2 keeps its own schedule; a hidden side bar gives it nothing to do.
        Timer2->start();
    }
    if (state == DockingRule::State::Undocked) {
        // Undocked, no tick can change anything until the window moves again (moveEvent).
        Timer1->stop();
        Timer2->stop();
        return;
    }
    // Docked and settled (hidden with the pointer away, or shown with the pointer on it): the
    // window system's enter and leave events wake the watch, and a slow tick catches whatever
    // such an event may miss.
    const bool settled = over == m_wasOver && top == m_lastTop && !Timer2->isActive();
    m_wasOver = over;
    m_lastTop = top;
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
    if (windowTop() <= DockingRule::kDockDistance) {
        watchPointerClosely();
        Timer1Timer();
    }
}

void Tlinkbarfrm::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (windowTop() <= DockingRule::kDockDistance) {
        watchPointerClosely();
        Timer1Timer();
    }
}

void Tlinkbarfrm::Timer2Timer()
{
    applyDocking(DockingRule::decide(windowTop(), frameGeometry().height(), false));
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

void Tlinkbarfrm::windowSystemMoved(const QPoint& pos)
{
    m_reportedTop = pos.y();
    watchPointerClosely();
}

void Tlinkbarfrm::Panel1MouseDown(QMouseEvent* event)
{
    if (m_dragButton != Qt::NoButton) {
        // A press while a drag is on: only a move the window manager carried out ends without
        // the title strip seeing the release.
        if (!m_systemMove)
            return;
        m_dragButton = Qt::NoButton;
    }
    m_dragButton = event->button();
    m_dragStart = event->globalPosition().toPoint();
    // Where the press landed inside the window, as the window system gives it along with the
    // press: right even while the window's own idea of its position lags behind.
    m_dragOffset = Panel1->mapTo(this, event->position().toPoint());
    // The window manager's own move follows the left button only: it would wait for a release
    // of that button, whichever was pressed.
    QWindow* handle = windowHandle();
    m_systemMove = event->button() == Qt::LeftButton && handle && handle->startSystemMove();
    if (!m_systemMove)
        Panel1->grabMouse();
}

void Tlinkbarfrm::followTitleDrag(QMouseEvent* event)
{
    if (m_dragButton == Qt::NoButton)
        return;
    const QPoint pointer = event->globalPosition().toPoint();
    if (event->type() == QEvent::MouseMove) {
        if (m_systemMove) {
            // While the window manager moves the window, the pointer's moves go to it, not here.
            // Moves arriving with the button still held mean that it took the move on but does
            // nothing with it: the title strip moves the window itself from here on.
            if (!(event->buttons() & m_dragButton) ||
                (pointer - m_dragStart).manhattanLength() < kSystemMoveSlack)
                return;
            m_systemMove = false;
            Panel1->grabMouse();
        }
        move(pointer - m_dragOffset);
    } else if (event->type() == QEvent::MouseButtonRelease && event->button() == m_dragButton) {
        m_dragButton = Qt::NoButton;
        if (!m_systemMove)
            Panel1->releaseMouse();
        m_systemMove = false;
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
