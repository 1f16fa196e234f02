/*
 * Collects a fixture's starting state, each setter changing its own fields and returning the same
 * object so that calls chain. Nothing touches the disk here; SideBarFixture reads the values when
 * it is constructed.
 */
#include "support/SideBarOptions.h"

namespace testsupport {

SideBarOptions& SideBarOptions::dataFiles(const std::optional<QByteArray>& treeFile,
                                          const std::optional<QByteArray>& addressFile)
{
    // Replaces both files at once, so the last of dataFiles() and noDataFiles() in a chain wins. A
    // nullopt means no file, while empty bytes still make an empty one.
    m_treeFile = treeFile;
    m_addressFile = addressFile;
    return *this;
}

SideBarOptions& SideBarOptions::noDataFiles()
{
    m_treeFile.reset();
    m_addressFile.reset();
    return *this;
}

SideBarOptions& SideBarOptions::favorite(const QString& fileName)
{
    // Adds to the earlier names, so each call brings one more shortcut.
    m_favorites << fileName;
    return *this;
}

SideBarOptions& SideBarOptions::noDialogs()
{
    m_dialogs = false;
    return *this;
}

SideBarOptions& SideBarOptions::hidden()
{
    m_shown = false;
    return *this;
}

SideBarOptions& SideBarOptions::newDataFolder()
{
    m_newDataFolder = true;
    return *this;
}

SideBarOptions& SideBarOptions::otherFile(const QString& name, const QByteArray& bytes)
{
    m_otherFiles.append({name, bytes});
    return *this;
}

SideBarOptions& SideBarOptions::desktopSearch()
{
    m_desktopSearch = true;
    return *this;
}

SideBarOptions& SideBarOptions::hotkey()
{
    m_hotkey = true;
    return *this;
}

SideBarOptions& SideBarOptions::homeFolder(const QString& path)
{
    m_home = path;
    return *this;
}

SideBarOptions& SideBarOptions::loadLimits(const linkbar::storage::LoadLimits& limits)
{
    m_limits = limits;
    return *this;
}

} // namespace testsupport
