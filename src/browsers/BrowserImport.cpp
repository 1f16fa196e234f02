/*
 * Turns a browser key, profile folder, browser database or bookmark file into one common source,
 * then adds its new links to the book. Reading by name settles what the name stands for and either
 * hands over to the profile reading or parses the file itself. Reading does not touch the book, so
 * it can run apart from importInto(), which drops the duplicates and then adds what is left. Both
 * public read functions turn an exhausted memory into a failed status.
 */
#include "browsers/BrowserImport.h"

#include "bookmarks/BookmarkImport.h"
#include "bookmarks/LinkRule.h"
#include "browsers/BrowserBookmarks.h"
#include "browsers/BrowserProfiles.h"
#include "browsers/FavoritesSource.h"
#include "favorites/FavoritesCategory.h"
#include "model/Node.h"
#include "platform/DiskFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <new>

namespace linkbar::browsers {

// The book's addresses are gathered into a set first, then each link is checked against it. With B
// in the book and links A, B, A in the file, the first A stays and joins the set, B and the second
// A go, and the answer is 2.
int BrowserImport::dropDuplicates(bookmarks::BookmarkFile& file, const AddressBook& book)
{
    QSet<QByteArray> known;
    const QByteArray& favoritesName = favorites::favoritesCategoryName();
    const AddressLines& lines = book.lines();
    int position = 0;
    bool inFavorites = false;
    // The position counts every node, categories and Favorites included, because it indexes the
    // book's lines in step with the walk; skipping a node without counting it would pair later
    // nodes with wrong addresses.
    book.forEachPreOrder([&](const Node* node, int depth) {
        // A top-level node decides for all the nodes below it, until the next top-level one.
        if (depth == 0)
            inFavorites = node->text() == favoritesName;
        else if (!inFavorites && size_t(position) < lines.size())
            known.insert(lines[size_t(position)]);
        ++position;
    });
    int skipped = 0;
    for (bookmarks::BookmarkFile::Folder& folder : file.folders) {
        std::vector<bookmarks::BookmarkFile::Link> kept;
        kept.reserve(folder.links.size());
        for (bookmarks::BookmarkFile::Link& link : folder.links) {
            const QByteArray address = bookmarks::linkAddress(link.href);
            if (!address.isEmpty() && known.contains(address)) {
                ++skipped;
                continue;
            }
            // A refused link has no address to compare, so it is kept and not counted as skipped.
            if (!address.isEmpty())
                known.insert(address);
            kept.push_back(std::move(link));
        }
        // A folder whose links were all dropped stays in the file, empty, so the other folders
        // keep their indexes.
        folder.links = std::move(kept);
    }
    return skipped;
}

QString BrowserImport::summary(int imported, int skipped)
{
    return QStringLiteral("导入 %1 个, 跳过 %2 个重复").arg(imported).arg(skipped);
}

Status BrowserImport::read(const BrowserProfile& profile, Source& out,
                           const std::atomic<bool>* cancelled)
{
    try {
        return readProfile(profile, out, cancelled);
    } catch (const std::bad_alloc&) {
        // The memory may run out halfway through filling the source, so whatever is there is
        // discarded.
        out = Source();
        return Status::failure(QStringLiteral("not enough memory to read %1")
                                   .arg(QDir::toNativeSeparators(profile.folder)));
    }
}

Status BrowserImport::readProfile(const BrowserProfile& profile, Source& out,
                                  const std::atomic<bool>* cancelled)
{
    BrowserBookmarks bookmarks;
    bookmarks.cancelled = cancelled;
    Status status = BrowserBookmarks::read(profile, bookmarks);
    if (!status)
        return status;
    // The source is filled only after the reading succeeds; on failure it stays as the caller
    // passed it.
    out.file = bookmarks.toBookmarkFile();
    out.title = profile.browserName;
    out.path = profile.folder;
    return Status::success();
}

Status BrowserImport::read(const QString& source, const std::vector<BrowserProfile>& profiles,
                           Source& out)
{
    try {
        return readSource(source, profiles, out);
    } catch (const std::bad_alloc&) {
        out = Source();
        return Status::failure(
            QStringLiteral("not enough memory to read %1").arg(QDir::toNativeSeparators(source)));
    }
}

Status BrowserImport::readSource(const QString& source, const std::vector<BrowserProfile>& profiles,
                                 Source& out)
{
    // Keys are tested before the disk is looked at, so a file or folder that bears a key's name is
    // taken as the key.
    if (BrowserProfiles::browserKeys().contains(source)) {
        const std::optional<BrowserProfile> profile = FavoritesSource::resolve(source, profiles);
        if (!profile)
            return Status::failure(
                QStringLiteral("no %1 profile with bookmarks found").arg(source));
        return read(*profile, out);
    }
    const QFileInfo info(source);
    const QString shown = QDir::toNativeSeparators(source);
    if (info.isDir()) {
        const std::optional<BrowserProfile> profile = BrowserProfiles::atPath(source);
        if (!profile)
            return Status::failure(QStringLiteral("%1 holds no browser bookmarks").arg(shown));
        return read(*profile, out);
    }
    if (!info.isFile())
        return Status::failure(QStringLiteral("%1: no such browser, folder or file").arg(shown));
    // A browser's own file is read through the folder it lies in. When no profile is found there,
    // the file is tried as a bookmark file below.
    if (info.fileName() == QLatin1String("places.sqlite") ||
        info.fileName() == QLatin1String("Bookmarks")) {
        if (const std::optional<BrowserProfile> profile = BrowserProfiles::atPath(info.path()))
            return read(*profile, out);
    }
    QFile file(source);
    // A pipe or a device put in the file's place is never waited on.
    if (!platform::DiskFiles::openRegular(file))
        return Status::failure(
            QStringLiteral("cannot read %1: not a regular file, or not readable").arg(shown));
    QByteArray bytes;
    // The size limit is applied while reading, and a file over it fails as a whole rather than
    // being cut short.
    switch (platform::DiskFiles::readWhole(file, kLargestBookmarkFile, bytes)) {
    case platform::DiskFiles::WholeRead::Read:
        break;
    case platform::DiskFiles::WholeRead::TooLarge:
        return Status::failure(QStringLiteral("cannot read %1: too large").arg(shown));
    case platform::DiskFiles::WholeRead::Failed:
        return Status::failure(
            QStringLiteral("cannot read %1: not a regular file, or not readable").arg(shown));
    }
    std::optional<bookmarks::BookmarkFile> parsed = bookmarks::BookmarkFile::parse(bytes);
    if (!parsed)
        return Status::failure(QStringLiteral("%1 is not a bookmark file").arg(shown));
    out.file = std::move(*parsed);
    // Only the last suffix is removed: "links.old.html" gives the title "links.old".
    out.title = info.completeBaseName();
    out.path = info.absoluteFilePath();
    return Status::success();
}

// Duplicates have to go before the import is built from the file, since its entry count and
// categories come from what is left. The source is taken by value, so a caller that passes a copy
// keeps its own links whole.
BrowserImport::Result BrowserImport::importInto(AddressBook& book, Source source)
{
    Result result;
    result.skipped = dropDuplicates(source.file, book);
    const bookmarks::BookmarkImport import(source.file, source.title);
    result.imported = import.entryCount();
    result.added = import.addTo(book);
    return result;
}

} // namespace linkbar::browsers
