#include "favorites/FolderTree.h"

#include "platform/FolderReader.h"

#include <QDir>
#include <set>
#include <vector>

namespace linkbar::favorites {

namespace {

QString withSeparator(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

} // namespace

QStringList& ListFolderTree(const QString& folder, QStringList& folderList)
{
    if (folder.isEmpty())
        return folderList;

    // A folder is listed once however many links lead to it, so a link back up the tree cannot
    // make the walk go round for ever. A folder whose identity cannot be found out is listed
    // but not entered: it could be such a link.
    std::set<platform::FolderReader::Identity> visited;
    struct Pending
    {
        QString path; // ends in a separator
        QStringList subFolders;
        qsizetype next = 0;
    };
    // One entry per level of the folder being walked, each holding its sub-folders in the order
    // the file system gave them: a depth-first walk in pre-order without recursion.
    std::vector<Pending> stack;

    const auto visit = [&](const QString& path) {
        const platform::FolderReader::Identity id = platform::FolderReader::identify(path);
        if (id.known && !visited.insert(id).second)
            return;
        folderList.append(path);
        if (!id.known)
            return;
        Pending pending{path, {}, 0};
        // A folder that cannot be read still stands in the list, with nothing below it.
        platform::FolderReader::listSubFolders(path, pending.subFolders);
        stack.push_back(std::move(pending));
    };

    visit(withSeparator(folder));
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next == top.subFolders.size()) {
            stack.pop_back();
            continue;
        }
        const QString& name = top.subFolders.at(top.next++);
        // Folders whose name begins with a dot are skipped with everything below them.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = top.path + name + QDir::separator();
        visit(path); // may grow the stack, leaving `top` and `name` behind
    }
    return folderList;
}

QStringList CollectFavoritesFolders(const QString& favoritesFolder)
{
    QStringList folderList;
    return ListFolderTree(favoritesFolder, folderList);
}

} // namespace linkbar::favorites
