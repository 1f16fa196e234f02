#pragma once

#include "platform/Hotkey.h"

#include <QList>

namespace testsupport {

// Holds nothing of the window system's: remembers the combination held, refuses the ones
// "another program" holds, and presses the one held when asked.
class RecordingHotkey : public linkbar::platform::Hotkey
{
public:
    // False stands for a Wayland session.
    bool isAvailable = true;
    // Held by another program: hold() refuses them.
    QList<QKeyCombination> taken;
    QKeyCombination held;

    bool available() const override { return isAvailable; }
    [[nodiscard]] linkbar::Status hold(QKeyCombination keys) override;
    void setAction(std::function<void()> pressed) override { m_pressed = std::move(pressed); }

    // The user presses the combination held.
    void press() const;

private:
    std::function<void()> m_pressed;
};

} // namespace testsupport
