#pragma once

#include "storage/DataFiles.h"

#include <QString>

namespace linkbar::platform {
class AddressOpener;
class HelpViewer;
class LoginStart;
} // namespace linkbar::platform

namespace linkbar::ui {

class DesktopSearch;
class HotkeySetting;
class MessageBoxes;

// What the side bar needs of the operating system, handed to it at construction.
// Tests put a temporary folder, a fixture Favorites folder and recorders here.
struct SideBarServices
{
    // The folder of the data files, their backups and "Help.chm": the program's own folder
    // for a portable copy, otherwise the user's data folder.
    QString dataFolder;
    // This start made the data folder (an installed program's first start): an empty book is
    // no failure there.
    bool dataFolderIsNew = false;
    // The folder of the recovery file of unsaved changes (the user's state folder); empty for
    // none, so that the book's changes live only in memory until the close.
    QString recoveryFolder;
    // The bundled HTML help; empty for none.
    QString helpFolder;
    QString favoritesFolder;
    // The home folder whose browsers' bookmarks are looked for; empty for the user's own.
    QString homeFolder;
    // How much a load of the data files takes in; a save writes no more than that.
    storage::LoadLimits loadLimits;
    platform::AddressOpener* opener = nullptr;
    platform::HelpViewer* helpViewer = nullptr;
    MessageBoxes* messageBoxes = nullptr;
    // Starting the program at login; nullptr leaves the menu's "登录时启动" unavailable.
    const platform::LoginStart* loginStart = nullptr;
    // The desktop's search, handed the book when the side bar has loaded it; nullptr leaves
    // "在桌面搜索中显示" unavailable.
    DesktopSearch* desktopSearch = nullptr;
    // The side bar's own key combination; nullptr leaves "快捷键…" unavailable.
    HotkeySetting* hotkey = nullptr;
};

} // namespace linkbar::ui
