#include "platform/FavoritesFolder.h"

#include <windows.h>

#include <shlobj.h>

namespace linkbar::platform {

// The shell names the current user's Favorites folder; the folder itself may be missing.
QString favoritesFolder()
{
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_FAVORITES, &pidl)) || pidl == nullptr)
        return QString();
    wchar_t path[MAX_PATH] = {};
    const BOOL found = ::SHGetPathFromIDListW(pidl, path);
    ::CoTaskMemFree(pidl);
    if (!found)
        return QString();
    return QString::fromWCharArray(path);
}

} // namespace linkbar::platform
