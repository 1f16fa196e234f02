/*
 * Keeps one combination in memory; a refused hold leaves the earlier one in place, and press()
 * does nothing without a combination or an action.
 */
#include "support/RecordingHotkey.h"

namespace testsupport {

linkbar::Status RecordingHotkey::hold(QKeyCombination keys)
{
    if (taken.contains(keys))
        return linkbar::Status::failure(QStringLiteral("它已被另一个程序占用"));
    held = keys;
    return linkbar::Status::success();
}

void RecordingHotkey::press() const
{
    if (!linkbar::platform::isNoKeys(held) && m_pressed)
        m_pressed();
}

} // namespace testsupport
