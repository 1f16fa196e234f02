#include "favorites/FavoritesCategory.h"

#include "platform/FolderReader.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace linkbar::favorites {

namespace {

// Names sorted as the file list shows them: letter case aside, and then by case, so that the
// order never depends on the file system's.
bool comesBefore(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The entry's name is the file name less its extension, taken as its last four bytes: the dot
// and three letters of an Internet shortcut.
QByteArray entryName(const QByteArray& fileName)
{
    if (fileName.size() <= 4)
        return QByteArray();
    return fileName.left(fileName.size() - 4);
}

// The entry's address: the file's full path in GBK; a path GBK cannot hold (it would come back
// with '?' in place of characters, and lead to another file or none) as its file:// URL, whose
// percent escapes are plain ASCII and name the file exactly.
QByteArray entryAddress(const QString& path)
{
    QByteArray ansi = platform::toAnsi(path);
    if (platform::fromAnsi(ansi) == path)
        return ansi;
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(path)).toEncoded();
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

const QByteArray& favoritesCategoryName()
{
    static const QByteArray name = platform::toAnsi(QString::fromUtf8(kFavoritesCategoryName));
    return name;
}

bool isFavoritesCategory(const Node* node)
{
    return node != nullptr && node->text() == favoritesCategoryName();
}

bool inFavoritesCategory(const Node* node)
{
    for (; node != nullptr; node = node->parent()) {
        if (isFavoritesCategory(node))
            return true;
    }
    return false;
}

void RebuildFavoritesCategory(AddressBook& book, const QStringList& folders, qsizetype maxEntries,
                              qsizetype maxBytes)
{
    // Every file in gathering order: the folders in turn, each one's files sorted by name.
    FavoritesEntries entries;
    QStringList names;
    bool full = false;
    qsizetype bytes = 0;
    for (const QString& listed : folders) {
        if (full)
            break;
        const QString folder = QDir::toNativeSeparators(listed);
        const QString prefix =
            folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
        names.clear();
        if (holdsLineBreak(prefix) || !platform::FolderReader::listFiles(prefix, names))
            continue;
        std::sort(names.begin(), names.end(), comesBefore);
        for (const QString& name : std::as_const(names)) {
            // Each entry is one line in each data file: a line break would split it in two.
            if (holdsLineBreak(name))
                continue;
            if (qsizetype(entries.size()) == maxEntries) {
                full = true;
                break;
            }
            QByteArray entry = entryName(platform::toAnsi(name));
            QByteArray address = entryAddress(prefix + name);
            bytes += entry.size() + address.size();
            if (bytes > maxBytes) {
                full = true;
                break;
            }
            entries.emplace_back(std::move(entry), std::move(address));
        }
    }
    if (full) {
        std::fprintf(stderr,
                     "linkbar: the Favorites folder holds more than %lld files or %lld bytes of "
                     "names and paths; the rest are left out\n",
                     static_cast<long long>(maxEntries), static_cast<long long>(maxBytes));
    }
    // The last file gathered stands first.
    std::reverse(entries.begin(), entries.end());
    ReplaceFavoritesCategory(book, std::move(entries));
}

Node* replacedFavoritesCategory(const AddressBook& book)
{
    for (int row = book.categoryCount() - 1; row >= 0; --row) {
        if (isFavoritesCategory(book.category(row)))
            return book.category(row);
    }
    return nullptr;
}

void ReplaceFavoritesCategory(AddressBook& book, FavoritesEntries entries)
{
    const QByteArray& categoryName = favoritesCategoryName();
    if (Node* old = replacedFavoritesCategory(book))
        book.DeleteNode(old);
    Node* category = book.AddFirstCategory(categoryName).node;
    // Each becomes the first child in turn: given last first, they stand in their order.
    std::reverse(entries.begin(), entries.end());
    // No message: out-of-step data files leave entries without addresses.
    const Status added = book.AddFirstEntries(category, entries);
    Q_UNUSED(added);
}

} // namespace linkbar::favorites
