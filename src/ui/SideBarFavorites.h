#pragma once

#include "browsers/BackgroundFavorites.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QWidget;

namespace linkbar {
class AddressBook;
class UndoStack;
} // namespace linkbar

namespace linkbar::ui {

class SideBarRecovery;
struct SideBarServices;

// The Favorites category "IE收藏夹" of the side bar: which source fills it (the Favorites folder
// or a browser, as linkbar.ini names it and the "收藏夹来源" submenu chooses), and its rebuild on
// every show and on F5. A browser is read in the background; its links go into the book as soon
// as no dialog, message box, menu, drag or edit in place holds on to a node, and at the latest
// before a save. The rebuild is no change of the user's: the recovery file does not follow it,
// and the undo steps are told which node it replaces.
class SideBarFavorites : public QObject
{
public:
    struct Context
    {
        const SideBarServices* services = nullptr; // the data, home and Favorites folders
        AddressBook* book = nullptr;
        UndoStack* undo = nullptr;
        QWidget* window = nullptr; // holds the submenu and the error box
        // An editor inside it holds a node (the tree's viewport); nullptr for none.
        QWidget* editArea = nullptr;
        // What F5 does: a source chosen in the submenu is applied the same way.
        std::function<void()> refresh;
        // A browser's links went into the book after the rebuild had returned.
        std::function<void()> rebuiltLater;
    };

    explicit SideBarFavorites(Context context);
    ~SideBarFavorites() override;
    SideBarFavorites(const SideBarFavorites&) = delete;
    SideBarFavorites& operator=(const SideBarFavorites&) = delete;

    // The recovery file, made after the load; until then there is none to keep quiet.
    void setRecovery(SideBarRecovery* recovery) { m_recovery = recovery; }

    // Rebuilds the category from its source: from the Favorites folder at once, from a browser
    // once it has been read. A reading still running is dropped.
    void rebuild();
    // Before a save: the reading still running is waited for, and its links put in the book.
    void finish();
    // A browser's links have been read, or are being read, and are not in the book yet.
    bool pending() const;

    // The "收藏夹来源" submenu, filled each time it opens.
    QMenu* sourceMenu() const { return m_sourceMenu; }
    // The Favorites folder and its sub-folders, as the last rebuild from the folder found them.
    const QStringList& folderList() const { return m_folderList; }

private:
    using Entries = favorites::FavoritesEntries;
    void fillSourceMenu();
    void choose(const QString& source);
    void read(browsers::BackgroundFavorites::Result result);
    // Puts the links read into the book when nothing holds on to a node, else tries again soon.
    void applyWhenFree();
    // The one way the category is replaced, from the folder and from a browser alike.
    void replaceCategory(const std::function<void()>& replace);

    Context m_context;
    SideBarRecovery* m_recovery = nullptr;
    QMenu* m_sourceMenu = nullptr;
    QStringList m_folderList;
    std::unique_ptr<browsers::BackgroundFavorites> m_reading;
    std::optional<Entries> m_read; // the links read, waiting to go in
};

} // namespace linkbar::ui
