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

// profiles.ini text for Firefox: `profiles` as "Name=Path" pairs, the one named `byDefault`
// marked as the default.
QByteArray profilesIni(const QStringList& profiles, const QString& byDefault);

} // namespace testsupport
