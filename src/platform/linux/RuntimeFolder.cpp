#include "platform/RuntimeFolder.h"

#include "platform/linux/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linkbar::platform {

namespace {

bool isPrivateFolder(const QString& folder, bool mend)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    // A folder of our own that others may enter is closed to them.
    return mend && ::chmod(path.constData(), 0700) == 0;
}

} // namespace

bool makePrivateFolder(const QString& folder)
{
    const QString parent = QFileInfo(folder).path();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return false;
    // Made private from the start; one that is there already is judged as it is.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder, true);
}

QString runtimeFolderFor(const QString& xdgRuntimeDir, const QString& xdgCacheHome,
                         const QString& home)
{
    // The runtime folder is the system's to make; it is only used as it is.
    if (!xdgRuntimeDir.isEmpty() && QFileInfo(xdgRuntimeDir).isAbsolute() &&
        isPrivateFolder(xdgRuntimeDir, false))
        return QDir::cleanPath(xdgRuntimeDir);
    QString cache;
    if (!xdgCacheHome.isEmpty() && QFileInfo(xdgCacheHome).isAbsolute())
        cache = xdgCacheHome;
    else if (!home.isEmpty() && QFileInfo(home).isAbsolute())
        cache = home + QStringLiteral("/.cache");
    else
        return QString();
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/linkbar"));
    return makePrivateFolder(folder) ? folder : QString();
}

QString runtimeFolder()
{
    return runtimeFolderFor(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            qEnvironmentVariable("XDG_CACHE_HOME"), QDir::homePath());
}

bool lockFileUnheld(const QString& path)
{
    // A side bar holds both kinds of lock on its lock file while it runs (QLockFile takes them):
    // when both can be had, no process holds the file.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    bool unheld =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (unheld) {
        struct flock region = {};
        region.l_type = F_WRLCK;
        region.l_whence = SEEK_SET;
        unheld = ::fcntl(fd, F_SETLK, &region) == 0;
    }
    ::close(fd);
    return unheld;
}

} // namespace linkbar::platform
