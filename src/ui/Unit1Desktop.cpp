// The side bar's ways in from the desktop: starting at login, the desktop's search and the key
// combination. The work is the services'; the side bar only shows their state in its menu's check
// items and hands the user's choice on.
#include "ui/Unit1.h"

#include "platform/LoginStart.h"
#include "ui/DesktopSearch.h"
#include "ui/HotkeySetting.h"

#include <QAction>
#include <QMenu>

namespace linkbar::ui {

void Tlinkbarfrm::createDesktopMenu()
{
    N21->setCheckable(true);
    N21->setVisible(m_services.loginStart != nullptr);
    N22->setCheckable(true);
    N22->setVisible(m_services.desktopSearch != nullptr);
    N23->setVisible(m_services.hotkey != nullptr);
    // The desktop's search answers from the book as loaded, and opens as the Open command does.
    if (m_services.desktopSearch != nullptr)
        m_services.desktopSearch->serve(m_book, *m_model, m_services.opener);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &Tlinkbarfrm::showDesktopStates);
    showDesktopStates();
}

void Tlinkbarfrm::showDesktopStates()
{
    if (m_services.loginStart != nullptr)
        N21->setChecked(m_services.loginStart->isOn());
    if (m_services.desktopSearch != nullptr)
        N22->setChecked(m_services.desktopSearch->isOn());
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

// Show in the desktop's search: kept in linkbar.ini; off, the side bar leaves the bus.
void Tlinkbarfrm::N22Click()
{
    if (m_services.desktopSearch == nullptr)
        return;
    const Status changed = m_services.desktopSearch->setOn(!m_services.desktopSearch->isOn());
    showDesktopStates();
    if (!changed)
        showException(changed.message());
}

// The key combination: the setting's own dialog, or its word on where the desktop keeps one.
void Tlinkbarfrm::N23Click()
{
    if (m_services.hotkey == nullptr)
        return;
    const Status kept = m_services.hotkey->edit(this, *m_services.messageBoxes);
    if (!kept)
        showException(kept.message());
}

} // namespace linkbar::ui
