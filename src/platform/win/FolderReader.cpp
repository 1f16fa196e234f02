#include "platform/FolderReader.h"

#include "platform/win/NativePath.h"

#include <windows.h>

#include <QDir>
#include <string>

namespace linkbar::platform {

namespace {

// Calls take(findData) for every item of the folder but "." and "..".
template <typename Take> bool forEachItem(const QString& folder, Take take)
{
    std::wstring pattern = nativePath(folder);
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW item;
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    do {
        const wchar_t* name = item.cFileName;
        if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))
            continue;
        take(item);
    } while (::FindNextFileW(find, &item));
    ::FindClose(find);
    return true;
}

} // namespace

FolderReader::Identity FolderReader::identify(const QString& folder)
{
    Identity id;
    std::wstring path = nativePath(folder);
    // "C:\" names the drive's root; any other folder is opened without its last separator.
    if (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':')
        path.pop_back();
    // Backup semantics lets CreateFile open a folder; the handle only reads attributes.
    HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info)) {
        id.device = info.dwVolumeSerialNumber;
        id.node = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.known = true;
    }
    ::CloseHandle(handle);
    return id;
}

bool FolderReader::listSubFolders(const QString& folder, QStringList& names)
{
    return forEachItem(folder, [&](const WIN32_FIND_DATAW& item) {
        if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            names.append(QString::fromWCharArray(item.cFileName));
    });
}

bool FolderReader::listFiles(const QString& folder, QStringList& names)
{
    // Read-only and archive files are listed; hidden and system files (desktop.ini) are not.
    const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return forEachItem(folder, [&](const WIN32_FIND_DATAW& item) {
        if ((item.dwFileAttributes & excluded) == 0)
            names.append(QString::fromWCharArray(item.cFileName));
    });
}

} // namespace linkbar::platform
