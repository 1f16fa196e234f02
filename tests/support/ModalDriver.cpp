#include "support/ModalDriver.h"

#include <QApplication>
#include <QWidget>

namespace testsupport {

ModalDriver::ModalDriver()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
}

void ModalDriver::onNext(std::function<void(QWidget*)> act)
{
    m_act = std::move(act);
    m_timer.start();
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
        return;
    // Keys go to the dialog once it is the active window (or after a second at most).
    if (!modal->isActiveWindow() && ++m_waited < 200)
        return;
    m_timer.stop();
    m_waited = 0;
    driven << modal->objectName();
    const auto act = std::move(m_act);
    act(modal);
}

} // namespace testsupport
