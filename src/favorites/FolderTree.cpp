#include "favorites/FolderTree.h"

#include "platform/FolderReader.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <set>
#include <vector>

namespace linkbar::favorites {

namespace {

QString withSeparator(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

// Whether a sub-folder may be entered: a plain folder may; a link or junction only when where
// it leads lies inside the walked folder (`root`, a canonical path).
bool staysInside(const QString& path, const QString& root)
{
    const QFileInfo info(path.chopped(1)); // without its separator, so that a link shows as one
    if (!info.isSymLink() && !info.isJunction())
        return true;
    const QString target = info.canonicalFilePath();
    return !target.isEmpty() && !root.isEmpty() &&
           (target == root ||
            target.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')));
}

} // namespace

QStringList& ListFolderTree(const QString& folder, QStringList& folderList, qsizetype maxFolders)
{
    if (folder.isEmpty())
        return folderList;
    // Links are judged by where they lead, which is a canonical path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    qsizetype listed = 0;
    bool full = false;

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
        if (listed > 0 && !staysInside(path, root))
            return;
        const platform::FolderReader::Identity id = platform::FolderReader::identify(path);
        if (id.known && visited.count(id) > 0)
            return;
        if (listed == maxFolders) {
            full = true;
            return;
        }
        if (id.known)
            visited.insert(id);
        folderList.append(path);
        ++listed;
        if (!id.known)
            return;
        Pending pending{path, {}, 0};
        // A folder that cannot be read still stands in the list, with nothing below it.
        platform::FolderReader::listSubFolders(path, pending.subFolders);
        stack.push_back(std::move(pending));
    };

    visit(withSeparator(folder));
    while (!stack.empty() && !full) {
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
    if (full) {
        std::fprintf(stderr,
                     "linkbar: the Favorites folder holds more than %lld folders; the rest are "
                     "left out\n",
                     static_cast<long long>(maxFolders));
    }
    return folderList;
}

QStringList CollectFavoritesFolders(const QString& favoritesFolder, qsizetype maxFolders)
{
    QStringList folderList;
    return ListFolderTree(favoritesFolder, folderList, maxFolders);
}

} // namespace linkbar::favorites
