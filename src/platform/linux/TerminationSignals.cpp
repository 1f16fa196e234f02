/*
 * Turns SIGTERM, SIGHUP and SIGINT into one ordinary call of the given function from Qt's event
 * loop. The signal handler only writes a byte to a socket pair; a notifier on the other end wakes
 * the loop, empties the socket and makes the call. The write end is a single variable for the
 * whole process, so one object at a time can catch signals.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace linkbar::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pair, for the handler; -1 while nothing is caught.
volatile sig_atomic_t g_wakeFd = -1;

void onSignal(int number)
{
    // Only what is safe in a signal handler: one write, errno left as it was.
    const int savedErrno = errno;
    const char byte = char(number);
    if (g_wakeFd >= 0)
        (void)!::write(g_wakeFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

struct TerminationSignals::Watch
{
    int fds[2] = {-1, -1}; // read end, write end
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> handler;
    bool called = false;
    struct sigaction previous[std::size(kSignals)] = {};
};

TerminationSignals::TerminationSignals(std::function<void()> handler)
    : m_watch(std::make_unique<Watch>())
{
    m_watch->handler = std::move(handler);
    // Non-blocking at both ends: the drain loop stops once the socket is empty, and a full one
    // can't stall the signal handler. On failure no signal is caught and active() answers false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_watch->fds) != 0) {
        m_watch->fds[0] = m_watch->fds[1] = -1;
        return;
    }
    m_watch->notifier = std::make_unique<QSocketNotifier>(m_watch->fds[0], QSocketNotifier::Read);
    Watch* watch = m_watch.get();
    QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, [watch] {
        char bytes[16];
        while (::read(watch->fds[0], bytes, sizeof bytes) > 0) {
        }
        if (watch->called)
            return;
        // Set before the call, so a signal arriving while the function runs an event loop can't
        // enter it again.
        watch->called = true;
        watch->handler();
    });
    g_wakeFd = m_watch->fds[1];
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_watch->previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_watch->fds[0] < 0)
        return;
    // The earlier handlers come back before the descriptors close, so no late signal writes to a
    // closed or reused number; the notifier goes before the descriptor it watches.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_watch->previous[i], nullptr);
    g_wakeFd = -1;
    m_watch->notifier.reset();
    ::close(m_watch->fds[0]);
    ::close(m_watch->fds[1]);
}

bool TerminationSignals::active() const
{
    return m_watch->fds[0] >= 0;
}

} // namespace linkbar::platform
