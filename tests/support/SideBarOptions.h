#pragma once

#include "storage/DataFiles.h"
#include "support/SmallBook.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <utility>

namespace testsupport {

// How a SideBarFixture starts, written as a chain:
//   SideBarFixture fx(SideBarOptions().noDataFiles().favorite("Qt.url").hidden());
// By default the program folder holds the small book's data files, the Favorites folder is
// empty, the side bar has its three dialogs and is shown.
class SideBarOptions
{
public:
    // The data files hold these bytes; a file given as nullopt is not there.
    SideBarOptions& dataFiles(const std::optional<QByteArray>& treeFile,
                              const std::optional<QByteArray>& addressFile);
    // No data files, as at the program's first start.
    SideBarOptions& noDataFiles();
    // An Internet shortcut of this name in the Favorites folder.
    SideBarOptions& favorite(const QString& fileName);
    // The side bar without its Add, Modify and Help and About dialogs.
    SideBarOptions& noDialogs();
    // The side bar made but not shown.
    SideBarOptions& hidden();
    // The data folder was made by this start, as an installed program's first start makes it.
    SideBarOptions& newDataFolder();
    // One more file in the data folder (a backup, for instance), holding these bytes.
    SideBarOptions& otherFile(const QString& name, const QByteArray& bytes);
    // The home folder the side bar looks for browsers in (none by default).
    SideBarOptions& homeFolder(const QString& path);
    // What the side bar's load takes in, and so its save writes (the program's own by default).
    SideBarOptions& loadLimits(const linkbar::storage::LoadLimits& limits);
    // The side bar answers the desktop's search (a portable copy's) on the session bus.
    SideBarOptions& desktopSearch();
    // The side bar has its own key combination ("快捷键…"), held by a RecordingHotkey.
    SideBarOptions& hotkey();

    const std::optional<QByteArray>& treeFile() const { return m_treeFile; }
    const std::optional<QByteArray>& addressFile() const { return m_addressFile; }
    const QStringList& favorites() const { return m_favorites; }
    bool withDialogs() const { return m_dialogs; }
    bool shown() const { return m_shown; }
    bool dataFolderIsNew() const { return m_newDataFolder; }
    const QList<std::pair<QString, QByteArray>>& otherFiles() const { return m_otherFiles; }
    const QString& home() const { return m_home; }
    const linkbar::storage::LoadLimits& limits() const { return m_limits; }
    bool withDesktopSearch() const { return m_desktopSearch; }
    bool withHotkey() const { return m_hotkey; }

private:
    std::optional<QByteArray> m_treeFile = kSmallTreeFile;
    std::optional<QByteArray> m_addressFile = kSmallAddressFile;
    QStringList m_favorites;
    bool m_dialogs = true;
    bool m_shown = true;
    bool m_newDataFolder = false;
    QList<std::pair<QString, QByteArray>> m_otherFiles;
    QString m_home;
    linkbar::storage::LoadLimits m_limits;
    bool m_desktopSearch = false;
    bool m_hotkey = false;
};

} // namespace testsupport
