#include "support/FileSizeLimit.h"

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace testsupport {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
#ifdef Q_OS_UNIX
    if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
        return;
    // Going past the limit fails the write with an error instead of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_handlerSet = m_oldHandler != SIG_ERR;
    rlimit limit = m_old;
    limit.rlim_cur = rlim_t(bytes);
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
    Q_UNUSED(bytes);
#endif
}

FileSizeLimit::~FileSizeLimit()
{
#ifdef Q_OS_UNIX
    if (m_active)
        setrlimit(RLIMIT_FSIZE, &m_old);
    if (m_handlerSet)
        std::signal(SIGXFSZ, m_oldHandler);
#endif
}

} // namespace testsupport
