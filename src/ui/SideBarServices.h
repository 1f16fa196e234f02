#pragma once

#include <QString>

namespace linkbar::platform {
class AddressOpener;
class HelpViewer;
} // namespace linkbar::platform

namespace linkbar::ui {

class MessageBoxes;

// What the side bar needs of the operating system, handed to it at construction.
// Tests put a temporary folder, a fixture Favorites folder and recorders here.
struct SideBarServices
{
    QString programFolder;
    QString favoritesFolder;
    platform::AddressOpener* opener = nullptr;
    platform::HelpViewer* helpViewer = nullptr;
    MessageBoxes* messageBoxes = nullptr;
};

} // namespace linkbar::ui
