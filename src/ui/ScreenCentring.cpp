#include "ui/ScreenCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace linkbar::ui {

QRect monitorFor(const QWidget* window)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible()) {
        // Where the middle of the owner's top edge lies: a side bar hidden at the top edge of
        // its monitor still holds it there.
        const QRect at = owner->frameGeometry();
        if (const QScreen* screen = QGuiApplication::screenAt(QPoint(at.center().x(), at.top())))
            return screen->geometry();
        if (const QScreen* screen = QGuiApplication::screenAt(at.center()))
            return screen->geometry();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

ScreenCentring::ScreenCentring(QWidget* window) : QObject(window), m_window(window)
{
    // The native window's show comes after the widget's own, which sizes the window (a message
    // box fits itself to its text there), and before the window is mapped.
    m_window->winId();
    m_window->windowHandle()->installEventFilter(this);
}

bool ScreenCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == m_window->windowHandle()) {
        if (const QRect area = monitorFor(m_window); area.isValid()) {
            const QSize outer = m_window->frameGeometry().size();
            m_window->move(area.x() + qMax(0, (area.width() - outer.width()) / 2),
                           area.y() + qMax(0, (area.height() - outer.height()) / 2));
        }
    }
    return false;
}

} // namespace linkbar::ui
