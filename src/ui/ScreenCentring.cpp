#include "ui/ScreenCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace linkbar::ui {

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
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize outer = m_window->frameGeometry().size();
            const QRect area = screen->geometry();
            m_window->move(area.x() + qMax(0, (area.width() - outer.width()) / 2),
                           area.y() + qMax(0, (area.height() - outer.height()) / 2));
        }
    }
    return false;
}

} // namespace linkbar::ui
