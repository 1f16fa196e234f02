#pragma once

#include <QString>

namespace linkbar::browsers {

// One browser profile that holds bookmarks: a Firefox profile folder with "places.sqlite", or a
// Chromium-family profile folder ("Default", "Profile 1", ...) with a "Bookmarks" file.
struct BrowserProfile
{
    enum class Kind { Firefox, Chromium };

    Kind kind = Kind::Firefox;
    // The browser's key as the settings name it: firefox, chromium, chrome, brave, edge, vivaldi.
    QString browser;
    // The browser's name for people ("Firefox", "Google Chrome"), with "(Flatpak)" or "(Snap)"
    // for those installations.
    QString browserName;
    // The profile's name: the Name of profiles.ini for Firefox, the folder's name otherwise.
    QString name;
    // How menus and lists name the profile: "Firefox - 默认".
    QString caption() const { return browserName + QStringLiteral(" - ") + name; }
    // The profile folder.
    QString folder;

    // The file that holds the bookmarks: places.sqlite or Bookmarks in the profile folder.
    QString bookmarksFile() const;
};

} // namespace linkbar::browsers
