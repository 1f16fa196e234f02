#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Browser profiles made by the tests themselves: a places.sqlite with the tables and columns
// Firefox uses, a Chromium Bookmarks file, profiles.ini.
namespace testsupport {

// A Firefox places.sqlite, created with its roots (found by their GUIDs, as Firefox finds them).
// Items are added last in their folder. A fixture that cannot be made ends the test program.
class PlacesFixture
{
public:
    static constexpr qint64 kRoot = 1;
    static constexpr qint64 kMenu = 2;
    static constexpr qint64 kToolbar = 3;
    static constexpr qint64 kTags = 4;
    static constexpr qint64 kUnfiled = 5;
    static constexpr qint64 kMobile = 6;

    explicit PlacesFixture(const QString& path);
    ~PlacesFixture();
    PlacesFixture(const PlacesFixture&) = delete;
    PlacesFixture& operator=(const PlacesFixture&) = delete;

    qint64 folder(qint64 parent, const QString& title);
    // A null `title` leaves the bookmark's title NULL, as Firefox does for an untitled one.
    qint64 link(qint64 parent, const QString& title, const QString& url);
    void separator(qint64 parent);

    // Many items at once go faster inside one transaction.
    void begin();
    void commit();
    // Closes the connection; the file is complete.
    void close();

    // The connection's name, for a test that keeps the database busy.
    const QString& connectionName() const { return m_name; }

private:
    qint64 add(int type, qint64 parent, const QString& title, qint64 place);
    void exec(const QString& sql);

    QString m_name;
    qint64 m_nextId = 7;
    qint64 m_nextPlace = 1;
    QHash<qint64, int> m_positions; // the next position in each folder
};

// A sample profile: in the menu a link with a Chinese title, a separator, a folder "开发" with a
// link named GitHub and a folder "深 层" holding a title-less link, a place: query and another
// link; a second link named GitHub in the toolbar, a script in the other bookmarks, a tagged link
// and a mobile one.
void fillSamplePlaces(PlacesFixture& places);
// The same links as a Chromium Bookmarks file: bar, other bookmarks (the toolbar's GitHub) and
// mobile bookmarks.
extern const char kSampleChromiumBookmarks[];
// A profile folder holding the sample: places.sqlite, or Bookmarks.
void makeFirefoxProfile(const QString& folder);
void makeChromiumProfile(const QString& folder);

// profiles.ini text for Firefox: `profiles` as "Name=Path" pairs, the one named `byDefault`
// marked as the default.
QByteArray profilesIni(const QStringList& profiles, const QString& byDefault);

} // namespace testsupport
