#include "platform/TerminationSignals.h"

#include <windows.h>

namespace linkbar::platform {

// A Windows program without a console is asked to end only through its windows (the session's
// end comes as the log-out question), so there is nothing to catch.
struct TerminationSignals::Watch
{
};

TerminationSignals::TerminationSignals(std::function<void()>) : m_watch(std::make_unique<Watch>())
{
}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::active() const
{
    return false;
}

} // namespace linkbar::platform
