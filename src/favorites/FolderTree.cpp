#include "favorites/FolderTree.h"

#include "platform/FolderReader.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <set>
#include <utility>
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

// One walk of a folder tree: depth first, in pre-order, without recursion. A folder is listed
// once however many links lead to it, so a link back up the tree cannot make the walk go round
// for ever. A folder whose identity cannot be found out is listed but not entered: it could be
// such a link.
class FolderWalk
{
public:
    // `root` is the walked folder's canonical path: links are judged by where they lead.
    FolderWalk(const QString& root, QStringList& folderList, qsizetype maxFolders)
        : m_root(root), m_folderList(folderList), m_maxFolders(maxFolders)
    {
    }

    // Lists `folder` (ending in a separator) and everything below it; answers false when the
    // walk stopped at the most folders it may list.
    bool listAll(const QString& folder)
    {
        visit(folder);
        while (!m_stack.empty() && !m_full) {
            Pending& top = m_stack.back();
            if (top.next == top.subFolders.size()) {
                m_stack.pop_back();
                continue;
            }
            const QString& name = top.subFolders.at(top.next++);
            // Folders whose name begins with a dot are skipped with everything below them.
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString path = top.path + name + QDir::separator();
            visit(path); // may grow the stack, leaving `top` and `name` behind
        }
        return !m_full;
    }

private:
    // Lists the folder at `path` and, when it may be entered, puts its sub-folders next.
    void visit(const QString& path)
    {
        if (m_listed > 0 && !staysInside(path, m_root))
            return;
        const platform::FolderReader::Identity id = platform::FolderReader::identify(path);
        if (id.known && m_visited.count(id) > 0)
            return;
        if (m_listed == m_maxFolders) {
            m_full = true;
            return;
        }
        if (id.known)
            m_visited.insert(id);
        m_folderList.append(path);
        ++m_listed;
        if (!id.known)
            return;
        Pending pending{path, {}, 0};
        // A folder that cannot be read still stands in the list, with nothing below it.
        platform::FolderReader::listSubFolders(path, pending.subFolders);
        m_stack.push_back(std::move(pending));
    }

    struct Pending
    {
        QString path; // ends in a separator
        QStringList subFolders;
        qsizetype next = 0;
    };

    const QString m_root;
    QStringList& m_folderList;
    const qsizetype m_maxFolders;
    qsizetype m_listed = 0;
    bool m_full = false;
    std::set<platform::FolderReader::Identity> m_visited;
    // One entry per level of the folder being walked, each holding its sub-folders in the order
    // the file system gave them.
    std::vector<Pending> m_stack;
};

} // namespace

QStringList& ListFolderTree(const QString& folder, QStringList& folderList, qsizetype maxFolders)
{
    if (folder.isEmpty())
        return folderList;
    FolderWalk walk(QFileInfo(folder).canonicalFilePath(), folderList, maxFolders);
    if (!walk.listAll(withSeparator(folder))) {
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
