#pragma once

#include <QtGlobal>

namespace linkbar::bench {

// Called before the application is made: the benchmark runs without a screen (offscreen) unless
// QT_QPA_PLATFORM says otherwise.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace linkbar::bench
