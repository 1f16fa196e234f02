#include "platform/DiskFiles.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

namespace linkbar::platform {

namespace {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

bool DiskFiles::openRegular(QFile& file)
{
    // Devices and pipes have names of their own ("\\.\", "CON"); a data file among them is not
    // a disk file. Ask what the handle is before reading from it.
    HANDLE handle =
        ::CreateFileW(nativePath(file.fileName()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular = ::GetFileType(handle) == FILE_TYPE_DISK &&
                         ::GetFileInformationByHandle(handle, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    ::CloseHandle(handle);
    return regular && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool DiskFiles::replaceOnDisk(const QString& from, const QString& to)
{
    return ::MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool DiskFiles::syncFolderOnDisk(const QString& folder)
{
    // MOVEFILE_WRITE_THROUGH already waits for the rename to reach the disk.
    Q_UNUSED(folder);
    return true;
}

} // namespace linkbar::platform
