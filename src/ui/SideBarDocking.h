#pragma once

#include "ui/DockingRule.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>

class QEvent;
class QFrame;
class QLabel;
class QMouseEvent;
class QTimer;
class QWidget;

namespace linkbar::ui {

// Where the side bar stands and how big it is: docking at the top edge of its monitor (the
// pointer watch, hiding to the strip and showing again, the hold after a later start brought it
// into view), the drags by the title strip and the bottom strip, the width toggle, and keeping
// the program's idea of the window's place the window system's. Every distance from the edge is
// DockingRule's.
//
// It works on the window's controls and its two timers, which the window wires to it: the
// timers' ticks, the title strip's press, moves and release, and the bottom strip's moves and
// release come in through the calls below. The window's own moves, its pointer crossings and
// what the window system reports of its native window it watches itself.
class SideBarDocking : public QObject
{
public:
    static constexpr int kWidth = 152;
    // The side bar is as tall as the screen less this.
    static constexpr int kScreenMargin = 100;
    // How often the pointer is watched while the side bar is docked: often enough to look
    // immediate, and only a few times a second once nothing has changed for a while.
    static constexpr int kPollInterval = 15;
    static constexpr int kQuietPollInterval = 250;

    // The controls docking moves and sizes. The window's layout holds the title strip over the
    // body, which holds the tool bar and, at its foot, the bottom strip.
    struct Controls
    {
        QWidget* window = nullptr;
        QLabel* title = nullptr;    // drags the window
        QFrame* body = nullptr;     // everything below the title strip
        QWidget* toolBar = nullptr; // inside the body
        QLabel* bottom = nullptr;   // drags the height; inside the body, at its foot
        QTimer* watch = nullptr;    // ticks watchTick(): the pointer watch
        QTimer* hide = nullptr;     // ticks hideTick(): hides a docked side bar the pointer left
    };

    explicit SideBarDocking(const Controls& controls);

    // The pointer watch: shows a docked side bar the pointer is on, and starts the hiding when it
    // is away; undocked, the watch stops until the window moves.
    void watchTick();
    // The pointer stayed away: a docked side bar hides.
    void hideTick();

    // The title strip drags the window: a press, then its moves and release.
    void titlePressed(QMouseEvent* event);
    void titleDragged(QMouseEvent* event);
    // The bottom strip drags the bottom edge with the left button; a right click on it gives the
    // side bar back its height.
    void bottomDragged(QMouseEvent* event);
    void bottomReleased(QMouseEvent* event);
    // Between the narrow and the wide width.
    void toggleWidth();

    // The first show: centred on the primary screen. Answers whether this was the first.
    bool placeAtFirstShow();
    // Shows the side bar, raised and active, at its monitor's top edge when it is docked there,
    // held in view until the pointer has been over it and left, or for a few seconds when the
    // pointer does not come.
    void bringIntoView();

    // Docked and hidden: shrunk to a strip at the monitor's top edge.
    bool hidden() const { return m_hidden; }
    // The side bar's height, also while it is hidden.
    int barHeight() const;
    // The monitor the side bar docks on: the one that holds its top edge.
    QRect monitorArea() const;
    // The height of the side bar's monitor (the primary one before the first show).
    int screenHeight() const;
    // The component name of the program's window under a screen point, or "" for none.
    static QString windowNameAt(const QPoint& screenPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the window is: its top edge as the window system reports it, the same measured from
    // its monitor's top edge, and its rectangle.
    int windowTop() const;
    int topOn(const QRect& monitor) const;
    QRect windowRect() const;
    bool pointerOver(const QPoint& pointer) const;
    // The lowest height that still shows the title strip, the tool bar and the bottom strip.
    int smallestHeight() const;
    void applyDocking(DockingRule::Move decision, const QRect& monitor);
    // Shrinks the side bar to its strip at `edge`, or gives it back its height with its top at
    // `top`.
    void hideToStrip(int edge);
    void showFromStrip(int top);
    // Makes the window system's idea of where the window is the program's own, where they differ.
    void checkPosition();
    // Whether the window system has the window shown where the program thinks it is (always,
    // where it keeps no positions of its own); where it has it elsewhere, the program learns
    // the true place.
    [[nodiscard]] bool windowSystemAgrees();
    void windowSystemMoved(const QPoint& pos);
    void windowSystemPointer(QEvent* event);
    // The pointer crossed the window's edge.
    void pointerCrossed();
    // The pointer's position, in the pixel it lies in.
    QPoint pointerPosition() const;
    // Back to watching closely, from now on.
    void watchPointerClosely();
    void endHold();

    Controls m_controls;
    bool m_placed = false; // centred on the screen at the first show
    // A drag by the title strip.
    struct TitleDrag
    {
        Qt::MouseButton button = Qt::NoButton; // the button dragging, none between drags
        QPoint start;                          // where the pointer was pressed
        QPoint offset;                         // pointer position less the window's
        bool systemMove = false;               // the window manager was asked to move it
    };
    TitleDrag m_titleDrag;
    // Where the window system has the window. A move the program asks for is only a request: a
    // window manager may place the window elsewhere, or leave it where it is.
    struct WindowPlace
    {
        std::optional<int> reportedTop; // the top edge as the window system last reported it
        // The native window's position is worth reading: the window system has answered a
        // look at it (checkPosition), or keeps no position apart from the toolkit's. Before
        // that, a window manager that is still placing the new window may have left it at 0, 0.
        bool known = false;
        QTimer* check = nullptr; // the next look
        int fixes = 0;           // in a row, since the last docking move
    };
    WindowPlace m_place;
    // The pointer watch: the pointer as the window system last reported it inside the side bar,
    // to a fraction of a pixel (nothing once it has left); ticks in a row that found nothing
    // changed, and what the last one found.
    struct PointerWatch
    {
        std::optional<QPointF> inside;
        int quietTicks = 0;
        bool wasOver = false;
        int lastTop = 0;
    };
    PointerWatch m_watch;
    // Docked at the edge.
    bool m_hidden = false; // shrunk to the strip at the top edge
    int m_shownHeight = 0; // the height to give back when it shows again
    // Brought into view by a later start: held there until the pointer has come and gone, or
    // until the hold times out without it.
    struct Hold
    {
        bool on = false;
        bool pointerCame = false;
        QTimer* timeout = nullptr;
    };
    Hold m_hold;
};

} // namespace linkbar::ui
