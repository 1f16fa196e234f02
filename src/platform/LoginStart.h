#pragma once

#include "model/Status.h"

#include <QString>

namespace linkbar::platform {

// Starting the program when the user logs in to the desktop: on Linux a desktop entry in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart), on
// Windows a value under the user's Run key. What is found there is the state; nothing is kept
// elsewhere.
class LoginStart
{
public:
    // `program`: the path of a portable copy, which is started by that path; empty for the
    // installed program, started by the command of its installed desktop entry.
    explicit LoginStart(const QString& program = QString()) : m_program(program) {}

    // Whether the desktop starts the program at login, as its settings are now.
    bool isOn() const;
    // Makes the desktop start the program at login, or no longer.
    [[nodiscard]] Status setOn(bool on) const;
    // Where the setting is kept, for messages.
    QString location() const;

private:
    QString m_program;
};

} // namespace linkbar::platform
