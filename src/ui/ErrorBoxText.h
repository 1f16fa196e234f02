#pragma once

#include <QString>

namespace linkbar::ui {

// The text the error box shows for a failure's message: a "." is added when the message's last
// character has a higher code than "." (any Chinese character does), so a message that already
// ends in ".", a space, ")" or a quote is shown unchanged.
QString errorBoxText(const QString& message);

} // namespace linkbar::ui
