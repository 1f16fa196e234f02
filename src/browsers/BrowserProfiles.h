#pragma once

#include "browsers/BrowserProfile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace linkbar::browsers {

// The browser profiles with bookmarks in a home folder. Firefox: the profiles of profiles.ini
// (the default one first) in ~/.mozilla/firefox, its Flatpak copy in
// ~/.var/app/org.mozilla.firefox/.mozilla/firefox and its Snap copy in
// ~/snap/firefox/common/.mozilla/firefox. Chromium, Google Chrome, Brave, Microsoft Edge and
// Vivaldi: the profile folders Default and "Profile N" in their folders under ~/.config, their
// Flatpak copies under ~/.var/app/ID/config, and Chromium's Snap copy. Only profiles whose
// bookmarks file is there are listed, Firefox first, then the others in that order.
class BrowserProfiles
{
public:
    // The browser keys, in the order the profiles are listed.
    static QStringList browserKeys();

    // The profiles found under `home` (by default the user's home folder).
    static std::vector<BrowserProfile> find(const QString& home = QString());

    // A profile folder given by its path: one with places.sqlite or with Bookmarks.
    static std::optional<BrowserProfile> atPath(const QString& folder);

    // The Firefox profile folders a profiles.ini lists, the default first. Only folders inside
    // `firefoxFolder` are taken: the file is not trusted to send the reading anywhere else.
    static std::vector<BrowserProfile> firefoxProfiles(const QString& firefoxFolder,
                                                       const QString& browserName);
};

} // namespace linkbar::browsers
