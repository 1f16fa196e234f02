/*
 * Stores the origin of the favorites as one text value and translates between it and a browser
 * profile. read() and write() pass the text on without checking that it names anything; resolve()
 * turns it into a profile and valueFor() does the reverse. Both should get the same list in the
 * same order, since a key means that browser's first entry.
 */
#include "browsers/FavoritesSource.h"

#include "browsers/BrowserProfiles.h"
#include "storage/DataFiles.h"

#include <QDir>
#include <QSettings>

namespace linkbar::browsers {

const char FavoritesSource::kKey[] = "Favorites/Source";
const char FavoritesSource::kFolder[] = "folder";

QString FavoritesSource::read(const QString& dataFolder)
{
    const QSettings settings(storage::settingsFilePath(dataFolder), QSettings::IniFormat);
    const QString source = settings.value(QLatin1String(kKey)).toString().trimmed();
    return source.isEmpty() ? QLatin1String(kFolder) : source;
}

Status FavoritesSource::write(const QString& dataFolder, const QString& source)
{
    QSettings settings(storage::settingsFilePath(dataFolder), QSettings::IniFormat);
    settings.setValue(QLatin1String(kKey), source);
    // Writes the change out now, so that status() can report a failure.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return Status::failure(
            QStringLiteral("Cannot create file %1")
                .arg(QDir::toNativeSeparators(storage::settingsFilePath(dataFolder))));
    }
    return Status::success();
}

bool FavoritesSource::isFolder(const QString& source)
{
    return source.isEmpty() || source == QLatin1String(kFolder);
}

std::optional<BrowserProfile> FavoritesSource::resolve(const QString& source,
                                                       const std::vector<BrowserProfile>& profiles)
{
    if (isFolder(source))
        return std::nullopt;
    // Keys are tried before paths, so "firefox" is not looked up as a relative folder.
    if (BrowserProfiles::browserKeys().contains(source)) {
        for (const BrowserProfile& profile : profiles) {
            if (profile.browser == source)
                return profile;
        }
        return std::nullopt;
    }
    return BrowserProfiles::atPath(source);
}

QString FavoritesSource::valueFor(const BrowserProfile& profile,
                                  const std::vector<BrowserProfile>& profiles)
{
    for (const BrowserProfile& other : profiles) {
        // The first match decides: with Chrome's Default listed before "Profile 1", Default gives
        // "chrome" and "Profile 1" gives its folder.
        if (other.browser == profile.browser)
            return other.folder == profile.folder ? profile.browser : profile.folder;
    }
    return profile.folder;
}

} // namespace linkbar::browsers
