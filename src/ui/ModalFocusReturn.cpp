#include "ui/ModalFocusReturn.h"

#include "platform/WindowServer.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace linkbar::ui {

ModalFocusReturn::ModalFocusReturn(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ModalFocusReturn::~ModalFocusReturn()
{
    qApp->removeEventFilter(this);
}

bool ModalFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* closed = static_cast<QWidget*>(watched);
    if (!closed->isWindow() || !closed->isModal() || closed->parentWidget() == nullptr)
        return false;
    // Once the modal window is gone (and the modal loop has let go of the others), the window it
    // was shown over takes the focus, if it is still on the screen.
    QPointer<QWidget> owner = closed->parentWidget()->window();
    QTimer::singleShot(0, owner, [owner] {
        if (!owner || !owner->isVisible())
            return;
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != owner)
            return;
        // Asked on the user's behalf: a manager may have handed the keyboard to another
        // program's window when the modal one went away (xfwm4 does), and that change is later
        // than any event the toolkit's own request could name.
        if (!platform::activateForUser(owner->windowHandle()))
            owner->activateWindow();
    });
    return false;
}

} // namespace linkbar::ui
