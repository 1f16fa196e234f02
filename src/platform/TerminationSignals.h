#pragma once

#include <functional>
#include <memory>

namespace linkbar::platform {

// The requests to end the process that come without a question: on Linux SIGTERM, SIGHUP and
// SIGINT (systemctl stop, a closed terminal, Ctrl+C, a session that ends without a session
// manager). While this object lives each of them calls `handler` once, on the thread that made
// it, from its event loop; the signal itself only wakes the loop. When it goes, the signals end
// the process again as they do by default. One at a time. On Windows nothing is caught.
class TerminationSignals
{
public:
    explicit TerminationSignals(std::function<void()> handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the signals are caught (false where the system offers no way, or on Windows).
    bool active() const;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace linkbar::platform
