// The side bar's ways in from the desktop: starting at login. The work is the services'; the side
// bar only shows their state in its menu's check items and hands the user's choice on.
#include "ui/Unit1.h"

#include "platform/LoginStart.h"

#include <QAction>
#include <QMenu>

namespace linkbar::ui {

void Tlinkbarfrm::createDesktopMenu()
{
    N21->setCheckable(true);
    N21->setVisible(m_services.loginStart != nullptr);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &Tlinkbarfrm::showDesktopStates);
    showDesktopStates();
}

void Tlinkbarfrm::showDesktopStates()
{
    if (m_services.loginStart != nullptr)
        N21->setChecked(m_services.loginStart->isOn());
}

// Start at login: the desktop's setting follows the check item; what the desktop holds after
// the change is what the item shows.
void Tlinkbarfrm::N21Click()
{
    if (m_services.loginStart == nullptr)
        return;
    const Status changed = m_services.loginStart->setOn(!m_services.loginStart->isOn());
    showDesktopStates();
    if (!changed)
        showException(changed.message());
}

} // namespace linkbar::ui
