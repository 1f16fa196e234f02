// The side bar's docking at the top edge of its monitor, moving and sizing.
//
// The side bar docks when its top edge is 20 pixels or less from the top of the monitor that
// holds it (above it included): Timer1 watches the pointer, and while the pointer is anywhere but
// over the side bar, Timer2 hides it. Hidden, the window is a strip 5 pixels high at the top edge
// showing the side bar's bottom 5 pixels (the bottom strip); nothing is placed off the screen,
// which window managers would not all allow, and it works as well on a monitor below another.
// When the pointer touches that strip, the side bar drops back to the top edge at full height.
#include "ui/Unit1.h"

#include "platform/WindowServer.h"
#include "ui/StripCaptions.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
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
// How long a later start holds a docked side bar in view when the pointer does not come.
constexpr int kHoldMs = 4000;
// How soon after a move the window system's idea of the position is compared with the
// program's: a window manager places the window in steps.
constexpr int kPositionCheckMs = 300;
// How often in a row the position is put right before the program gives up on a manager that
// keeps the window elsewhere than it says.
constexpr int kMostPositionFixes = 3;

const char kRestoreCaption[] = "右击恢复大小";

} // namespace

int Tlinkbarfrm::windowTop() const
{
    // The native window's position is the one the window system last reported.
    if (const QWindow* handle = windowHandle(); handle && m_place.known)
        return handle->y();
    return m_place.reportedTop.value_or(y());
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

QRect Tlinkbarfrm::monitorArea() const
{
    // The monitor under the middle of the top edge; above every monitor, the highest one that
    // spans that column; beside them all, the primary one.
    const QPoint top(x() + width() / 2, windowTop());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* best = nullptr;
    for (const QScreen* screen : screens) {
        const QRect area = screen->geometry();
        if (top.x() < area.left() || top.x() > area.right())
            continue;
        if (area.contains(top))
            return area;
        if (best == nullptr || area.top() < best->geometry().top())
            best = screen;
    }
    if (best == nullptr || best->geometry().top() < top.y())
        best = QGuiApplication::primaryScreen();
    return best ? best->geometry() : QRect();
}

int Tlinkbarfrm::barHeight() const
{
    return m_hidden ? m_shownHeight : height();
}

void Tlinkbarfrm::applyDocking(DockingRule::Move decision, const QRect& monitor)
{
    switch (decision) {
    case DockingRule::Move::Show:
        showFromStrip(monitor.top());
        break;
    case DockingRule::Move::Hide:
        hideToStrip(monitor.top());
        break;
    case DockingRule::Move::None:
        return;
    }
    m_place.fixes = 0;
    m_place.check->start(kPositionCheckMs);
}

void Tlinkbarfrm::hideToStrip(int edge)
{
    if (!m_hidden) {
        m_shownHeight = height();
        m_hidden = true;
        // The controls keep their places relative to the bottom edge: the strip shows the last
        // 5 pixels of the side bar. The layout would squeeze them into the strip instead.
        layout()->setEnabled(false);
        const int shift = DockingRule::kVisibleWhenHidden - m_shownHeight;
        Panel1->move(0, shift);
        Panel2->setGeometry(0, shift + Panel1->height(), width(), m_shownHeight - Panel1->height());
        // Up to the edge first, then shrink: xfwm4 puts a window that asks to move and shrink to
        // a few pixels at once some 20 screen pixels below the edge.
        if (windowTop() != edge)
            move(x(), edge);
    }
    setGeometry(x(), edge, width(), DockingRule::kVisibleWhenHidden);
}

void Tlinkbarfrm::showFromStrip(int top)
{
    if (m_hidden) {
        m_hidden = false;
        setGeometry(x(), top, width(), m_shownHeight);
        layout()->setEnabled(true);
        // The layout's own record says nothing changed since it last placed the controls.
        layout()->invalidate();
        layout()->activate();
    } else {
        move(x(), top);
    }
}

void Tlinkbarfrm::checkPosition()
{
    QWindow* handle = windowHandle();
    if (m_titleDrag.button != Qt::NoButton && !m_titleDrag.systemMove) {
        // While the title strip drags, the server answers each move a little later than it was
        // asked for: a look then would take the drag back. The look waits for the release.
        m_place.check->start(kPositionCheckMs);
        return;
    }
    const std::optional<QPoint> server = platform::serverWindowPosition(handle);
    m_place.known = true;
    if (!server || (*server == pos() && *server == handle->position()))
        return;
    // A window manager moved the window without telling the toolkit, which goes on reckoning
    // from where it thinks the window is (drops, the pointer watch and the menu all do). One
    // real move that the manager answers teaches it the true place: a pixel down and back.
    m_place.reportedTop = server->y();
    handle->setPosition(*server + QPoint(0, 1));
    handle->setPosition(*server);
    move(*server);
    // The answer comes later: a look then makes sure it came.
    if (++m_place.fixes < kMostPositionFixes)
        m_place.check->start(kPositionCheckMs);
}

void Tlinkbarfrm::windowSystemPointer(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        m_watch.inside = static_cast<QSinglePointEvent*>(event)->globalPosition();
        break;
    case QEvent::Leave:
        m_watch.inside.reset();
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
    if (m_watch.inside && m_watch.inside->toPoint() == rounded)
        return QPoint(qFloor(m_watch.inside->x()), qFloor(m_watch.inside->y()));
    return rounded;
}

void Tlinkbarfrm::Timer1Timer()
{
    const bool reallyOver = pointerOver(pointerPosition());
    if (m_hold.on) {
        if (reallyOver)
            m_hold.pointerCame = true;
        else if (m_hold.pointerCame)
            endHold();
    }
    // Held in view, the side bar counts the pointer as over it.
    const bool over = reallyOver || m_hold.on;
    const QRect monitor = monitorArea();
    int top = windowTop() - monitor.top();
    if (m_hidden && top != 0) {
        // Something else moved the strip away from the edge: the side bar unfolds where it is.
        showFromStrip(windowTop());
        top = windowTop() - monitor.top();
    }
    const DockingRule::State state = DockingRule::stateAt(top, m_hidden);
    if (over) {
        Timer2->stop();
        applyDocking(DockingRule::decide(top, m_hidden, true), monitor);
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
    const bool settled = over == m_watch.wasOver && top == m_watch.lastTop && !Timer2->isActive();
    m_watch.wasOver = over;
    m_watch.lastTop = top;
    if (!settled)
        watchPointerClosely();
    else if (++m_watch.quietTicks == kTicksBeforeQuiet)
        Timer1->setInterval(kQuietPollInterval);
}

void Tlinkbarfrm::bringIntoView()
{
    show();
    raise();
    const QRect monitor = monitorArea();
    if (windowTop() - monitor.top() <= DockingRule::kDockDistance) {
        m_hold.on = true;
        m_hold.pointerCame = false;
        m_hold.timeout->start(kHoldMs);
        Timer2->stop();
        applyDocking(DockingRule::Move::Show, monitor);
    }
    if (!platform::activateForUser(windowHandle()))
        activateWindow();
    TreeView1->setFocus();
    watchPointerClosely();
}

void Tlinkbarfrm::endHold()
{
    m_hold.on = false;
    m_hold.timeout->stop();
    watchPointerClosely();
}

void Tlinkbarfrm::watchPointerClosely()
{
    m_watch.quietTicks = 0;
    if (Timer1->interval() != kPollInterval || !Timer1->isActive()) {
        Timer1->setInterval(kPollInterval);
        Timer1->start();
    }
}

void Tlinkbarfrm::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (windowTop() - monitorArea().top() <= DockingRule::kDockDistance) {
        watchPointerClosely();
        Timer1Timer();
    }
}

void Tlinkbarfrm::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (windowTop() - monitorArea().top() <= DockingRule::kDockDistance) {
        watchPointerClosely();
        Timer1Timer();
    }
}

void Tlinkbarfrm::Timer2Timer()
{
    const QRect monitor = monitorArea();
    if (!m_hold.on)
        applyDocking(DockingRule::decide(windowTop() - monitor.top(), m_hidden, false), monitor);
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
    m_place.reportedTop = pos.y();
    watchPointerClosely();
}

void Tlinkbarfrm::Panel1MouseDown(QMouseEvent* event)
{
    if (m_titleDrag.button != Qt::NoButton) {
        // A press while a drag is on: only a move the window manager carried out ends without
        // the title strip seeing the release.
        if (!m_titleDrag.systemMove)
            return;
        m_titleDrag.button = Qt::NoButton;
    }
    m_titleDrag.button = event->button();
    m_titleDrag.start = event->globalPosition().toPoint();
    // Where the press landed inside the window, as the window system gives it along with the
    // press: right even while the window's own idea of its position lags behind.
    m_titleDrag.offset = Panel1->mapTo(this, event->position().toPoint());
    // The window manager's own move follows the left button only: it would wait for a release
    // of that button, whichever was pressed.
    // The manager starts its move from where the toolkit says the pointer went down, reckoned
    // from the toolkit's idea of the window's position: until that idea is the server's (just
    // after the start, under some managers) the window would jump by its own distance from the
    // screen's corner. The title strip moves the window itself then; the manager's answer to
    // that move puts the idea right.
    QWindow* handle = windowHandle();
    m_titleDrag.systemMove =
        event->button() == Qt::LeftButton && handle &&
        platform::serverWindowPosition(handle).value_or(handle->position()) == handle->position() &&
        handle->startSystemMove();
    if (!m_titleDrag.systemMove)
        Panel1->grabMouse();
}

void Tlinkbarfrm::followTitleDrag(QMouseEvent* event)
{
    if (m_titleDrag.button == Qt::NoButton)
        return;
    const QPoint pointer = event->globalPosition().toPoint();
    if (event->type() == QEvent::MouseMove) {
        if (m_titleDrag.systemMove) {
            // While the window manager moves the window, the pointer's moves go to it, not here.
            // Moves arriving with the button still held mean that it took the move on but does
            // nothing with it: the title strip moves the window itself from here on.
            if (!(event->buttons() & m_titleDrag.button) ||
                (pointer - m_titleDrag.start).manhattanLength() < kSystemMoveSlack)
                return;
            m_titleDrag.systemMove = false;
            Panel1->grabMouse();
        }
        move(pointer - m_titleDrag.offset);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               event->button() == m_titleDrag.button) {
        m_titleDrag.button = Qt::NoButton;
        if (!m_titleDrag.systemMove)
            Panel1->releaseMouse();
        m_titleDrag.systemMove = false;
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
    // the strip's top edge wherever the pointer is: the bottom edge follows the pointer. The
    // hidden side bar shows first.
    if (m_hidden)
        return;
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
    if (m_hidden || event->button() != Qt::RightButton ||
        !Panel3->rect().contains(event->position().toPoint()))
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
