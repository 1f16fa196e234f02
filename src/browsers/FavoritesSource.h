#pragma once

#include "browsers/BrowserProfile.h"
#include "model/Status.h"

#include <QString>
#include <optional>
#include <vector>

namespace linkbar::browsers {

// Where the Favorites category comes from: the key Favorites/Source of the settings file
// linkbar.ini in the data folder. "folder" (also when the file or the key is missing) is the
// Favorites folder; a browser key (firefox, chromium, chrome, brave, edge, vivaldi) is that
// browser's first profile; anything else is the path of a profile folder.
class FavoritesSource
{
public:
    static const char kKey[];
    static const char kFolder[];

    // The source the settings in `dataFolder` name.
    static QString read(const QString& dataFolder);
    // Writes `source` into the settings file of `dataFolder`, keeping its other settings.
    [[nodiscard]] static Status write(const QString& dataFolder, const QString& source);

    static bool isFolder(const QString& source);

    // The profile `source` names, or nothing (the Favorites folder's source names none, and a
    // browser or a folder that is not there names none either).
    static std::optional<BrowserProfile> resolve(const QString& source,
                                                 const std::vector<BrowserProfile>& profiles);

    // The value that names `profile`: its browser's key when it is that browser's first
    // profile, else its folder.
    static QString valueFor(const BrowserProfile& profile,
                            const std::vector<BrowserProfile>& profiles);
};

} // namespace linkbar::browsers
