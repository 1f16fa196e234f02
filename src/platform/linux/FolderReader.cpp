#include "platform/FolderReader.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace linkbar::platform {

namespace {

enum class ItemKind { Folder, File, Other };

// The kind of an item, following symbolic links. Most file systems say it in the directory
// entry itself; links and the rest need a look at what they point to.
ItemKind kindOf(int folderFd, const dirent* item)
{
    switch (item->d_type) {
    case DT_DIR:
        return ItemKind::Folder;
    case DT_REG:
        return ItemKind::File;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return ItemKind::Other; // pipes, sockets and devices
    }
    struct stat info;
    if (::fstatat(folderFd, item->d_name, &info, 0) != 0)
        return ItemKind::Other; // a dangling link, or gone meanwhile
    if (S_ISDIR(info.st_mode))
        return ItemKind::Folder;
    if (S_ISREG(info.st_mode))
        return ItemKind::File;
    return ItemKind::Other;
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Appends the names of the items of `wanted` kind; hidden items (a leading dot) too when
// `withHidden` is set.
bool listItems(const QString& folder, ItemKind wanted, bool withHidden, QStringList& names)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return false;
    const int fd = ::dirfd(dir);
    // readdir returns null at the end and on a read error alike: either way the listing ends.
    while (const dirent* item = ::readdir(dir)) {
        const char* raw = item->d_name;
        if (isDotOrDotDot(raw) || (!withHidden && raw[0] == '.'))
            continue;
        if (kindOf(fd, item) != wanted)
            continue;
        const QByteArray bytes(raw);
        QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes)
            continue;
        names.append(std::move(name));
    }
    ::closedir(dir);
    return true;
}

} // namespace

FolderReader::Identity FolderReader::identify(const QString& folder)
{
    Identity id;
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        id.device = std::uint64_t(info.st_dev);
        id.node = std::uint64_t(info.st_ino);
        id.known = true;
    }
    return id;
}

bool FolderReader::listSubFolders(const QString& folder, QStringList& names)
{
    return listItems(folder, ItemKind::Folder, true, names);
}

bool FolderReader::listFiles(const QString& folder, QStringList& names)
{
    // On Linux a name beginning with a dot is what marks a file hidden.
    return listItems(folder, ItemKind::File, false, names);
}

} // namespace linkbar::platform
