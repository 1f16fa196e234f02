#pragma once

#include "model/Status.h"

#include <QKeyCombination>
#include <functional>
#include <memory>

namespace linkbar::platform {

// Whether `keys` names no combination: QKeyCombination() (an unknown key), or the zero that a
// QKeySequence holds in its unused places.
inline bool isNoKeys(QKeyCombination keys)
{
    return keys.toCombined() == 0 || keys.key() == Qt::Key_unknown;
}

// A key combination of the program's own: the window system hands it to the program whichever
// program's window has the keyboard, for as long as the program holds it.
class Hotkey
{
public:
    virtual ~Hotkey() = default;

    // Whether the window system lets a program hold a combination of its own. A Wayland session
    // does not (a program on XWayland sees keys only while an X window has the keyboard): there
    // the desktop's own shortcut settings start a command.
    virtual bool available() const = 0;
    // Holds `keys` in place of the combination held now; an empty combination lets it go. When
    // `keys` cannot be held (another program holds it, no key of the keyboard makes it), the
    // failure says why in a clause that follows the combination's name, and the combination
    // held before stays.
    [[nodiscard]] virtual Status hold(QKeyCombination keys) = 0;
    // What a press of the combination held does; it runs from the event loop, after the event.
    virtual void setAction(std::function<void()> pressed) = 0;
};

// The window system's own: on X11 a grab of the key on the root window, on Windows a hot key of
// the program's thread.
class DesktopHotkey : public Hotkey
{
public:
    DesktopHotkey();
    ~DesktopHotkey() override;
    DesktopHotkey(const DesktopHotkey&) = delete;
    DesktopHotkey& operator=(const DesktopHotkey&) = delete;

    bool available() const override;
    [[nodiscard]] Status hold(QKeyCombination keys) override;
    void setAction(std::function<void()> pressed) override;

private:
    class Grab;
    std::unique_ptr<Grab> m_grab;
};

} // namespace linkbar::platform
