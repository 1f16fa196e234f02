/*
 * Looks only at the last character's code: "Failed" gains a full stop, "Failed)" does not.
 */
#include "ui/ErrorBoxText.h"

namespace linkbar::ui {

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

} // namespace linkbar::ui
