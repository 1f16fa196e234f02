/*
 * Finds browser profiles by probing known folders under a home folder, and keeps those whose
 * bookmarks file exists. find() runs firefoxProfiles() and then chromiumProfiles() over the places
 * of each installation and joins the results. The order matters beyond display, because
 * FavoritesSource takes a browser's first profile as the one its key names. atPath() works the
 * other way round and tells the kind of a single folder from the file in it. Nothing is cached, so
 * each call reads the disk again.
 */
#include "browsers/BrowserProfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace linkbar::browsers {

namespace {

// profiles.ini is small; a larger one is not read.
constexpr qint64 kLargestProfilesIni = 1024 * 1024;
// At most this many profiles of one browser installation are listed.
constexpr int kMostProfiles = 100;

struct Chromium
{
    const char* key;
    const char* name;
    const char* configFolder;  // under ~/.config
    const char* flatpakFolder; // under ~/.var/app
    const char* snapFolder;    // under ~/snap, or nullptr
};
// The order of the rows is the order of browserKeys() and find(). FavoritesSource::resolve()
// compares a stored source with these keys, so a setting that holds a renamed key would be taken
// for a folder path.
const Chromium kChromiums[] = {
    {"chromium", "Chromium", "chromium", "org.chromium.Chromium/config/chromium",
     "chromium/common/chromium"},
    {"chrome", "Google Chrome", "google-chrome", "com.google.Chrome/config/google-chrome", nullptr},
    {"brave", "Brave", "BraveSoftware/Brave-Browser",
     "com.brave.Browser/config/BraveSoftware/Brave-Browser", nullptr},
    {"edge", "Microsoft Edge", "microsoft-edge", "com.microsoft.Edge/config/microsoft-edge",
     nullptr},
    {"vivaldi", "Vivaldi", "vivaldi", "com.vivaldi.Vivaldi/config/vivaldi", nullptr},
};

const char kFirefoxName[] = "Firefox";
const char kFlatpak[] = " (Flatpak)";
const char kSnap[] = " (Snap)";

// Both paths are made canonical first, so symbolic links and ".." are resolved before the
// comparison. A path that does not exist has an empty canonical form and counts as outside. The
// added slash keeps "/a/firefox-old" from passing as inside "/a/firefox"; the folder itself does
// not count as inside either.
bool liesInside(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty() &&
           canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// "Default", then "Profile 1", "Profile 2", ... by number.
std::vector<BrowserProfile> chromiumProfiles(const QString& userData, const Chromium& browser,
                                             const QString& browserName)
{
    std::vector<BrowserProfile> found;
    const QDir dir(userData);
    if (!dir.exists())
        return found;
    QStringList names = dir.entryList({QStringLiteral("Profile *")}, QDir::Dirs);
    // mid(8) drops the eight characters of "Profile ", so "Profile 10" comes after "Profile 2" (10
    // > 2), which a plain text sort would reverse. A rest that is not a number counts as 0.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.mid(8).toInt() < b.mid(8).toInt();
    });
    // Added without looking whether it exists; the check for the bookmarks file below drops it if
    // not.
    names.prepend(QStringLiteral("Default"));
    for (const QString& name : std::as_const(names)) {
        // Counts the profiles kept, not the folders looked at.
        if (int(found.size()) == kMostProfiles)
            break;
        BrowserProfile profile;
        profile.kind = BrowserProfile::Kind::Chromium;
        profile.browser = QLatin1String(browser.key);
        profile.browserName = browserName;
        profile.name = name;
        profile.folder = dir.filePath(name);
        // bookmarksFile() depends on kind and folder, so both must be set by now.
        if (QFileInfo(profile.bookmarksFile()).isFile())
            found.push_back(profile);
    }
    return found;
}

void append(std::vector<BrowserProfile>& to, std::vector<BrowserProfile> more)
{
    for (BrowserProfile& profile : more)
        to.push_back(std::move(profile));
}

} // namespace

QStringList BrowserProfiles::browserKeys()
{
    QStringList keys{QStringLiteral("firefox")};
    for (const Chromium& browser : kChromiums)
        keys << QLatin1String(browser.key);
    return keys;
}

// Goes through the sections once and fills two lists: `first` with the paths marked as default,
// and `listed` with the profiles that pass the checks. The marked ones are then moved to the
// front. A missing or too large profiles.ini gives an empty list.
std::vector<BrowserProfile> BrowserProfiles::firefoxProfiles(const QString& firefoxFolder,
                                                             const QString& browserName)
{
    std::vector<BrowserProfile> found;
    const QDir dir(firefoxFolder);
    const QString ini = dir.filePath(QStringLiteral("profiles.ini"));
    if (!QFileInfo(ini).isFile() || QFileInfo(ini).size() > kLargestProfilesIni)
        return found;
    const QSettings settings(ini, QSettings::IniFormat);
    // The install sections name the profile Firefox opens; a profile marked Default=1 comes
    // next, then the rest in the file's order.
    QStringList first;
    std::vector<BrowserProfile> listed;
    for (const QString& group : settings.childGroups()) {
        const QString path = settings.value(group + QStringLiteral("/Path")).toString();
        if (group.startsWith(QLatin1String("Install"))) {
            const QString byDefault = settings.value(group + QStringLiteral("/Default")).toString();
            // Prepended, so that an install section's choice goes ahead of a Default=1 profile
            // whichever of the two is read first.
            if (!byDefault.isEmpty())
                first.prepend(byDefault);
            continue;
        }
        if (!group.startsWith(QLatin1String("Profile")) || path.isEmpty())
            continue;
        // Noted before the checks below. If the profile fails one of them, its path stays in
        // `first` and simply matches nothing later.
        if (settings.value(group + QStringLiteral("/Default")).toString() == QLatin1String("1"))
            first.append(path);
        // Only a relative path, and one that stays in the folder.
        if (QDir::isAbsolutePath(path) ||
            settings.value(group + QStringLiteral("/IsRelative"), 1).toInt() != 1)
            continue;
        BrowserProfile profile;
        profile.kind = BrowserProfile::Kind::Firefox;
        profile.browser = QStringLiteral("firefox");
        profile.browserName = browserName;
        profile.name = settings.value(group + QStringLiteral("/Name"), path).toString();
        profile.folder = dir.filePath(path);
        if (!liesInside(profile.folder, firefoxFolder) ||
            !QFileInfo(profile.bookmarksFile()).isFile())
            continue;
        // The path as profiles.ini gives it, to find the default one below.
        profile.folder = QDir::cleanPath(profile.folder);
        listed.push_back(profile);
        if (int(listed.size()) == kMostProfiles)
            break;
    }
    for (const QString& path : std::as_const(first)) {
        // Built and cleaned in the same way as the folders in `listed`, because the two are
        // compared as text: "Profiles/a/" and "Profiles/a" must give one folder.
        const QString folder = QDir::cleanPath(dir.filePath(path));
        const auto it = std::find_if(listed.begin(), listed.end(),
                                     [&](const BrowserProfile& p) { return p.folder == folder; });
        if (it != listed.end()) {
            // Removed from `listed` once copied, so a path that stands in `first` twice, from an
            // install section and from Default=1, is still returned once.
            found.push_back(*it);
            listed.erase(it);
        }
    }
    append(found, std::move(listed));
    return found;
}

// A folder that does not exist adds nothing, so the places need no check here. Within one browser
// the plain installation comes before Flatpak and Snap. All three share the browser's key, so the
// key stands for a plain installation's profile when there is one.
std::vector<BrowserProfile> BrowserProfiles::find(const QString& home)
{
    const QDir root(home.isEmpty() ? QDir::homePath() : home);
    std::vector<BrowserProfile> found;
    const QString firefox = QLatin1String(kFirefoxName);
    append(found, firefoxProfiles(root.filePath(QStringLiteral(".mozilla/firefox")), firefox));
    append(found, firefoxProfiles(root.filePath(QStringLiteral(
                                      ".var/app/org.mozilla.firefox/.mozilla/firefox")),
                                  firefox + QLatin1String(kFlatpak)));
    append(found,
           firefoxProfiles(root.filePath(QStringLiteral("snap/firefox/common/.mozilla/firefox")),
                           firefox + QLatin1String(kSnap)));
    for (const Chromium& browser : kChromiums) {
        const QString name = QString::fromUtf8(browser.name);
        append(found, chromiumProfiles(root.filePath(QStringLiteral(".config/") +
                                                     QLatin1String(browser.configFolder)),
                                       browser, name));
        append(found, chromiumProfiles(root.filePath(QStringLiteral(".var/app/") +
                                                     QLatin1String(browser.flatpakFolder)),
                                       browser, name + QLatin1String(kFlatpak)));
        if (browser.snapFolder != nullptr) {
            append(found, chromiumProfiles(root.filePath(QStringLiteral("snap/") +
                                                         QLatin1String(browser.snapFolder)),
                                           browser, name + QLatin1String(kSnap)));
        }
    }
    return found;
}

// Sets the kind to Firefox, then to Chromium, and asks bookmarksFile() each time whether the file
// is there. A folder with both files is therefore taken as Firefox. A folder with Bookmarks gets
// the key chromium whichever browser of the family it belongs to.
std::optional<BrowserProfile> BrowserProfiles::atPath(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    BrowserProfile profile;
    // Cleaned before the name is taken from it: fileName() of "/x/abc/" is empty, while that of
    // "/x/abc" is "abc".
    profile.folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    profile.name = QFileInfo(profile.folder).fileName();
    profile.kind = BrowserProfile::Kind::Firefox;
    profile.browser = QStringLiteral("firefox");
    profile.browserName = QLatin1String(kFirefoxName);
    if (QFileInfo(profile.bookmarksFile()).isFile())
        return profile;
    profile.kind = BrowserProfile::Kind::Chromium;
    profile.browser = QStringLiteral("chromium");
    profile.browserName = QStringLiteral("Chromium");
    if (QFileInfo(profile.bookmarksFile()).isFile())
        return profile;
    return std::nullopt;
}

} // namespace linkbar::browsers
