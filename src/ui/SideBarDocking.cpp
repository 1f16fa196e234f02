// The side bar's docking at the top edge of its monitor, moving and sizing.
//
// The side bar docks when its top edge is 20 pixels or less from the top of the monitor that
// holds it (above it included): Timer1 watches the pointer, and while the pointer is anywhere but
// over the side bar, Timer2 hides it. Hidden, the window is a strip 5 pixels high at the top edge
// showing the side bar's bottom 5 pixels (the bottom strip); nothing is placed off the screen,
// which window managers would not all allow, and it works as well on a monitor below another.
// When the pointer touches that strip, the side bar drops back to the top edge at full height.
#include "ui/SideBarDocking.h"

#include "platform/WindowServer.h"
#include "ui/StripCaptions.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <cstdlib>

namespace linkbar::ui {

namespace {

// Below this height the bottom strip no longer changes the height.
constexpr int kSmallestDragHeight = 80;
constexpr int kWideWidth = 2 * SideBarDocking::kWidth;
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
// When, after the first show, the window system's idea of the position is compared with the
// program's.
constexpr int kPositionChecksMs[] = {300, 1500};

const char kRestoreCaption[] = "右击恢复大小";

} // namespace

SideBarDocking::SideBarDocking(const Controls& controls)
    : QObject(controls.window), m_controls(controls)
{
    QWidget* window = m_controls.window;
    // Every position the window system reports reaches the native window, also one that is
    // the same as the position asked for.
    window->winId();
    window->windowHandle()->installEventFilter(this);
    window->installEventFilter(this);
    m_controls.watch->setInterval(kPollInterval);
    m_controls.hide->setInterval(kPollInterval);
    m_place.check = new QTimer(this);
    m_place.check->setSingleShot(true);
    connect(m_place.check, &QTimer::timeout, this, &SideBarDocking::checkPosition);
    m_hold.timeout = new QTimer(this);
    m_hold.timeout->setSingleShot(true);
    connect(m_hold.timeout, &QTimer::timeout, this, [this] {
        // The pointer did not come: docking goes on as before; once it came, its leaving ends
        // the hold.
        if (!m_hold.pointerCame)
            endHold();
    });
}

int SideBarDocking::windowTop() const
{
    // The native window's position is the one the window system last reported.
    if (const QWindow* handle = m_controls.window->windowHandle(); handle && m_place.known)
        return handle->y();
    return m_place.reportedTop.value_or(m_controls.window->y());
}

int SideBarDocking::topOn(const QRect& monitor) const
{
    return windowTop() - monitor.top();
}

QRect SideBarDocking::windowRect() const
{
    return QRect(QPoint(m_controls.window->x(), windowTop()),
                 m_controls.window->frameGeometry().size());
}

bool SideBarDocking::pointerOver(const QPoint& pointer) const
{
    // Only a point inside the side bar's rectangle can be over it: the look-up of the window
    // under the pointer is needed for those alone.
    return windowRect().contains(pointer) &&
           windowNameAt(pointer) == m_controls.window->objectName();
}

QRect SideBarDocking::monitorArea() const
{
    // The monitor under the middle of the top edge; above every monitor, the highest one that
    // spans that column; beside them all, the primary one.
    const QPoint top(m_controls.window->x() + m_controls.window->width() / 2, windowTop());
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

int SideBarDocking::screenHeight() const
{
    // Before the first show the side bar belongs to the primary monitor, where it appears.
    if (m_placed)
        return monitorArea().height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

int SideBarDocking::barHeight() const
{
    return m_hidden ? m_shownHeight : m_controls.window->height();
}

void SideBarDocking::applyDocking(DockingRule::Move decision, const QRect& monitor)
{
    if (decision == DockingRule::Move::Hide && !windowSystemAgrees()) {
        // While a window manager frames a new window, the toolkit may hear of the new frame's
        // place, the screen's corner, before the frame is where it goes, and never hear of the
        // true place after: hiding there would move the side bar to the corner. The hiding
        // timer asks again once the program knows where the window is.
        return;
    }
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

bool SideBarDocking::windowSystemAgrees()
{
    QWindow* handle = m_controls.window->windowHandle();
    if (handle == nullptr || !platform::keepsWindowPositions(handle))
        return true;
    const std::optional<QPoint> server = platform::serverWindowPosition(handle);
    // Scaled, the two ideas of a place may round a pixel apart.
    if (server && std::abs(server->y() - windowTop()) <= 1)
        return true;
    // Not shown yet, or shown somewhere else: the true place first.
    if (server) {
        m_place.fixes = 0;
        checkPosition();
    }
    return false;
}

void SideBarDocking::hideToStrip(int edge)
{
    QWidget* window = m_controls.window;
    if (!m_hidden) {
        m_shownHeight = window->height();
        m_hidden = true;
        // The controls keep their places relative to the bottom edge: the strip shows the last
        // pixels of the side bar. The layout would squeeze them into the strip instead.
        window->layout()->setEnabled(false);
        const int shift = DockingRule::kVisibleWhenHidden - m_shownHeight;
        const int titleHeight = m_controls.title->height();
        m_controls.title->move(0, shift);
        m_controls.body->setGeometry(0, shift + titleHeight, window->width(),
                                     m_shownHeight - titleHeight);
        // Up to the edge first, then shrink: xfwm4 puts a window that asks to move and shrink to
        // a few pixels at once some 20 screen pixels below the edge.
        if (windowTop() != edge)
            window->move(window->x(), edge);
    }
    window->setGeometry(window->x(), edge, window->width(), DockingRule::kVisibleWhenHidden);
}

void SideBarDocking::showFromStrip(int top)
{
    QWidget* window = m_controls.window;
    if (m_hidden) {
        m_hidden = false;
        window->setGeometry(window->x(), top, window->width(), m_shownHeight);
        window->layout()->setEnabled(true);
        // The layout's own record says nothing changed since it last placed the controls.
        window->layout()->invalidate();
        window->layout()->activate();
    } else {
        window->move(window->x(), top);
    }
}

void SideBarDocking::checkPosition()
{
    QWindow* handle = m_controls.window->windowHandle();
    if (m_titleDrag.button != Qt::NoButton && !m_titleDrag.systemMove) {
        // While the title strip drags, the server answers each move a little later than it was
        // asked for: a look then would take the drag back. The look waits for the release.
        m_place.check->start(kPositionCheckMs);
        return;
    }
    const std::optional<QPoint> server = platform::serverWindowPosition(handle);
    m_place.known = true;
    if (!server) {
        // Not shown yet: the manager is still placing it. A later look finds where it put it.
        if (platform::keepsWindowPositions(handle) && ++m_place.fixes < kMostPositionFixes)
            m_place.check->start(kPositionCheckMs);
        return;
    }
    if (*server == m_controls.window->pos() && *server == handle->position())
        return;
    // A window manager moved the window without telling the toolkit, which goes on reckoning
    // from where it thinks the window is (drops, the pointer watch and the menu all do). One
    // real move that the manager answers teaches it the true place: a pixel down and back.
    m_place.reportedTop = server->y();
    handle->setPosition(*server + QPoint(0, 1));
    handle->setPosition(*server);
    m_controls.window->move(*server);
    // The answer comes later: a look then makes sure it came.
    if (++m_place.fixes < kMostPositionFixes)
        m_place.check->start(kPositionCheckMs);
}

bool SideBarDocking::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.window->windowHandle()) {
        if (event->type() == QEvent::Move)
            windowSystemMoved(static_cast<QMoveEvent*>(event)->pos());
        else
            windowSystemPointer(event);
    } else if (watched == m_controls.window) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            pointerCrossed();
            break;
        case QEvent::Move:
            // Wherever it went, the next tick decides whether it docks there.
            watchPointerClosely();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SideBarDocking::windowSystemPointer(QEvent* event)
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

QPoint SideBarDocking::pointerPosition() const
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

void SideBarDocking::watchTick()
{
    QTimer* watch = m_controls.watch;
    QTimer* hide = m_controls.hide;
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
    int top = topOn(monitor);
    if (m_hidden && top != 0) {
        // Something else moved the strip away from the edge: the side bar unfolds where it is.
        showFromStrip(windowTop());
        top = topOn(monitor);
    }
    const DockingRule::State state = DockingRule::stateAt(top, m_hidden);
    if (over) {
        hide->stop();
        applyDocking(DockingRule::decide(top, m_hidden, true), monitor);
    } else if (!hide->isActive() && state != DockingRule::State::Hidden) {
        // A running hiding timer keeps its own schedule; a hidden side bar gives it nothing to
        // do.
        hide->start();
    }
    if (state == DockingRule::State::Undocked) {
        // Undocked, no tick can change anything until the window moves again.
        watch->stop();
        hide->stop();
        return;
    }
    // Docked and settled (hidden with the pointer away, or shown with the pointer on it): the
    // window system's enter and leave events wake the watch, and a slow tick catches whatever
    // such an event may miss.
    const bool settled = over == m_watch.wasOver && top == m_watch.lastTop && !hide->isActive();
    m_watch.wasOver = over;
    m_watch.lastTop = top;
    if (!settled)
        watchPointerClosely();
    else if (++m_watch.quietTicks == kTicksBeforeQuiet)
        watch->setInterval(kQuietPollInterval);
}

void SideBarDocking::hideTick()
{
    const QRect monitor = monitorArea();
    if (!m_hold.on)
        applyDocking(DockingRule::decide(topOn(monitor), m_hidden, false), monitor);
    // Hidden now, or undocked: further ticks would change nothing until the watch finds the
    // side bar somewhere else.
    m_controls.hide->stop();
}

bool SideBarDocking::placeAtFirstShow()
{
    if (m_placed)
        return false;
    // Centred on the primary screen the first time, before it becomes visible.
    m_placed = true;
    QWidget* window = m_controls.window;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    const int left = std::max(0, (area.width() - window->width()) / 2);
    const int top = std::max(0, (area.height() - window->height()) / 2);
    window->move(area.left() + left, area.top() + top);
    // Once the window manager has placed it, the window is where the program thinks. A
    // manager places a new window in steps; a second look catches a late one. Where the
    // window system keeps no position of its own there is nothing to wait for.
    if (!platform::keepsWindowPositions(window->windowHandle()))
        m_place.known = true;
    for (const int ms : kPositionChecksMs)
        QTimer::singleShot(ms, this, &SideBarDocking::checkPosition);
    return true;
}

void SideBarDocking::bringIntoView()
{
    QWidget* window = m_controls.window;
    window->show();
    window->raise();
    const QRect monitor = monitorArea();
    if (DockingRule::docksAt(topOn(monitor))) {
        m_hold.on = true;
        m_hold.pointerCame = false;
        m_hold.timeout->start(kHoldMs);
        m_controls.hide->stop();
        applyDocking(DockingRule::Move::Show, monitor);
    }
    if (!platform::activateForUser(window->windowHandle()))
        window->activateWindow();
    watchPointerClosely();
}

void SideBarDocking::endHold()
{
    m_hold.on = false;
    m_hold.timeout->stop();
    watchPointerClosely();
}

void SideBarDocking::watchPointerClosely()
{
    QTimer* watch = m_controls.watch;
    m_watch.quietTicks = 0;
    if (watch->interval() != kPollInterval || !watch->isActive()) {
        watch->setInterval(kPollInterval);
        watch->start();
    }
}

void SideBarDocking::pointerCrossed()
{
    if (DockingRule::docksAt(topOn(monitorArea()))) {
        watchPointerClosely();
        watchTick();
    }
}

void SideBarDocking::windowSystemMoved(const QPoint& pos)
{
    m_place.reportedTop = pos.y();
    watchPointerClosely();
}

void SideBarDocking::titlePressed(QMouseEvent* event)
{
    if (m_titleDrag.button != Qt::NoButton) {
        // A press while a drag is on: only a move the window manager carried out ends without
        // the title strip seeing the release.
        if (!m_titleDrag.systemMove)
            return;
        m_titleDrag.button = Qt::NoButton;
    }
    QLabel* title = m_controls.title;
    m_titleDrag.button = event->button();
    m_titleDrag.start = event->globalPosition().toPoint();
    // Where the press landed inside the window, as the window system gives it along with the
    // press: right even while the window's own idea of its position lags behind.
    m_titleDrag.offset = title->mapTo(m_controls.window, event->position().toPoint());
    // The window manager's own move follows the left button only: it would wait for a release
    // of that button, whichever was pressed.
    // The manager starts its move from where the toolkit says the pointer went down, reckoned
    // from the toolkit's idea of the window's position: until that idea is the server's (just
    // after the start, under some managers) the window would jump by its own distance from the
    // screen's corner. The title strip moves the window itself then; the manager's answer to
    // that move puts the idea right.
    QWindow* handle = m_controls.window->windowHandle();
    m_titleDrag.systemMove =
        event->button() == Qt::LeftButton && handle &&
        platform::serverWindowPosition(handle).value_or(handle->position()) == handle->position() &&
        handle->startSystemMove();
    if (!m_titleDrag.systemMove)
        title->grabMouse();
}

void SideBarDocking::titleDragged(QMouseEvent* event)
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
            m_controls.title->grabMouse();
        }
        m_controls.window->move(pointer - m_titleDrag.offset);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               event->button() == m_titleDrag.button) {
        m_titleDrag.button = Qt::NoButton;
        if (!m_titleDrag.systemMove)
            m_controls.title->releaseMouse();
        m_titleDrag.systemMove = false;
    }
}

int SideBarDocking::smallestHeight() const
{
    // The body gives up all its room but the tool bar's and the bottom strip's first.
    return m_controls.title->minimumHeight() + 2 * m_controls.body->frameWidth() +
           m_controls.toolBar->minimumHeight() + m_controls.bottom->minimumHeight();
}

void SideBarDocking::bottomDragged(QMouseEvent* event)
{
    // While the left button is held the strip has the pointer to itself, and y is measured from
    // the strip's top edge wherever the pointer is: the bottom edge follows the pointer. The
    // hidden side bar shows first.
    if (m_hidden)
        return;
    QWidget* window = m_controls.window;
    if ((event->buttons() & Qt::LeftButton) && window->height() >= kSmallestDragHeight) {
        const int wanted = window->height() + qRound(event->position().y());
        // One fast move can ask for any height, even none at all; the window keeps the bottom
        // strip in sight, so that a right click on it can always restore the height.
        window->resize(window->width(), std::max(wanted, smallestHeight()));
    }
    if (window->height() < kSmallestDragHeight)
        m_controls.bottom->setText(QString::fromUtf8(kRestoreCaption));
}

void SideBarDocking::bottomReleased(QMouseEvent* event)
{
    // A right press does not keep the pointer: the release counts over the strip only.
    if (m_hidden || event->button() != Qt::RightButton ||
        !m_controls.bottom->rect().contains(event->position().toPoint()))
        return;
    m_controls.window->resize(m_controls.window->width(), screenHeight() - kScreenMargin);
    m_controls.bottom->setText(QString::fromUtf8(kDragCaption));
}

void SideBarDocking::toggleWidth()
{
    QWidget* window = m_controls.window;
    window->resize(window->width() == kWidth ? kWideWidth : kWidth, window->height());
}

QString SideBarDocking::windowNameAt(const QPoint& screenPoint)
{
    // Only the program's own windows are found here: another program's window, or none, at the
    // point gives nothing. Menus and message boxes are windows of their own.
    const QWidget* widget = QApplication::widgetAt(screenPoint);
    return widget ? widget->window()->objectName() : QString();
}

} // namespace linkbar::ui
