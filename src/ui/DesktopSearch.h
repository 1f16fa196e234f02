#pragma once

#include "model/Status.h"
#include "search/RankedSearch.h"
#include "ui/DesktopSearchTypes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace linkbar {
class AddressBook;
class Node;
namespace platform {
class AddressOpener;
}
} // namespace linkbar

namespace linkbar::ui {

class TreeModel;

// The desktop's own search finds the side bar's links: the running side bar answers KRunner
// (org.kde.krunner1) and GNOME Shell (org.gnome.Shell.SearchProvider2) on the session bus, from
// the same search as its filter (search::RankedSearch), at most kMostResults entries, best first.
// Every side bar answers KRunner under a name of its own data folder (kRunnerPrefix and a hash of
// the folder), which KRunner's plugin file names with a wildcard; only the installed program's
// answers GNOME Shell, under kInstalledName. Opening a result hands its address to the same
// opener as the Open command. With no session bus, or a name taken, the side bar runs as before
// and says so in one line on the error output.
//
// Everything asked on the bus is another program's input: a text longer than kLongestText, more
// than kMostIds ids, an id this side bar did not give or gave before the book changed, and any
// call while a dialog or a menu of the side bar is open get an empty answer and change nothing.
class DesktopSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMostResults = 20;
    static constexpr int kLongestText = 1000;
    static constexpr int kMostIds = 1000;
    static const char kObjectPath[];
    static const char kInstalledName[];
    static const char kRunnerPrefix[];
    // The key in linkbar.ini that turns it off.
    static const char kKey[];

    // One entry found, as the desktops show it.
    struct Result
    {
        QString id;
        QString name;
        QString category; // the description
        bool wholeName = false;
        RemoteImage picture;
    };

    // `dataFolder` holds the book and linkbar.ini; `installed` says that this is the installed
    // program rather than a portable copy.
    DesktopSearch(const QString& dataFolder, bool installed, QObject* parent = nullptr);
    ~DesktopSearch() override;

    // The side bar hands over what the answers come from, and from then on they are given
    // (unless linkbar.ini turns them off). `model` tells when the book changes.
    void serve(const AddressBook& book, const TreeModel& model, platform::AddressOpener* opener);

    // On unless linkbar.ini says otherwise.
    bool isOn() const;
    // Keeps the choice in linkbar.ini and starts or stops answering.
    [[nodiscard]] Status setOn(bool on);

    // The names it answers under on the bus while on.
    QStringList busNames() const;

    // The answers. `terms` are the words a desktop's search box holds.
    QList<Result> find(const QStringList& terms);
    // Those of `previous` that `terms` find, best first.
    QStringList narrow(const QStringList& previous, const QStringList& terms);
    QList<Result> describe(const QStringList& ids);
    // Opens the entry as the Open command does; a stale or unknown id does nothing.
    void open(const QString& id);
    // Shows the side bar with its filter holding the terms.
    void launch(const QStringList& terms);

signals:
    void searchRequested(const QString& text);

private:
    bool mayAnswer() const;
    QString joined(const QStringList& terms) const;
    QString idOf(const Node* node);
    const Node* nodeOf(const QString& id) const;
    Result resultFor(const Node* node, bool wholeName);
    void bookChanged();
    void startAnswering();
    void stopAnswering();

    QString m_dataFolder;
    bool m_installed = false;
    const AddressBook* m_book = nullptr;
    platform::AddressOpener* m_opener = nullptr;
    std::unique_ptr<search::RankedSearch> m_search;
    // The ids given since the book last changed; each names its generation.
    QString m_token;
    quint64 m_generation = 0;
    QHash<const Node*, QString> m_ids;
    QHash<QString, const Node*> m_nodes;
    QStringList m_registered; // the names held on the bus
    bool m_objectRegistered = false;
    QList<RemoteImage> m_pictures; // the tree's pictures, by image number
};

} // namespace linkbar::ui
