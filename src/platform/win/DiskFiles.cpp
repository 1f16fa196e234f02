#include "platform/DiskFiles.h"

#include "platform/win/NativePath.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <aclapi.h>
#include <string>
#include <vector>

namespace linkbar::platform {

namespace {

// Whether `owner` is the user the program runs as.
bool isUser(PSID owner)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool same = size > 0 &&
                      ::GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
                      ::EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner);
    ::CloseHandle(token);
    return same;
}

// The entry itself, a link or junction not followed, open to read its attributes and owner.
HANDLE openEntry(const QString& path, DWORD access)
{
    return ::CreateFileW(nativePath(path).c_str(), access | READ_CONTROL | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the open entry is a file on disk, no folder, link or junction, of the user's own.
bool isOwnRegularHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool own = isUser(owner);
    ::LocalFree(descriptor);
    return own;
}

} // namespace

bool DiskFiles::isOwnRegularFile(const QString& path)
{
    HANDLE handle = openEntry(path, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool own = isOwnRegularHandle(handle);
    ::CloseHandle(handle);
    return own;
}

bool DiskFiles::openOwnRegular(QFile& file)
{
    HANDLE handle = openEntry(file.fileName(), GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool own = isOwnRegularHandle(handle);
    ::CloseHandle(handle);
    return own && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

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
