#include "storage/DataFiles.h"

#include "platform/ProgramFolder.h"
#include "storage/AddressFile.h"
#include "storage/FileMessages.h"
#include "storage/TreeFile.h"

#include <QFile>
#include <QSaveFile>

namespace linkbar::storage {

namespace {

QString pathOf(const QString& folder, const char* fileName)
{
    return platform::inFolder(folder, QString::fromLatin1(fileName));
}

// The whole file in memory, or a failure naming the file.
Status readWhole(const QString& folder, const char* fileName, QByteArray& content)
{
    QFile file(pathOf(folder, fileName));
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(cannotOpenMessage(fileName));
    content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Status::failure(cannotOpenMessage(fileName));
    return Status::success();
}

Status loadTree(AddressBook& book, const QString& folder)
{
    QByteArray content;
    Status s = readWhole(folder, kTreeFileName, content);
    if (!s)
        return s;
    return readTreeFile(book, content);
}

Status loadAddresses(AddressBook& book, const QString& folder)
{
    QByteArray content;
    Status s = readWhole(folder, kAddressFileName, content);
    if (!s)
        return s;
    book.setLines(readAddressFile(content));
    return Status::success();
}

bool openForSave(QSaveFile& file)
{
    // Never write over the old file in place: a failed save must leave it whole.
    file.setDirectWriteFallback(false);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

} // namespace

Status LoadAddressBook(AddressBook& book, const QString& folder)
{
    book.beginReset();
    book.setLines({});
    book.clearTree();
    Status tree = loadTree(book, folder);
    book.endReset();
    // Without a whole tree the address file is not read: the address list stays empty.
    if (!tree)
        return tree;
    return loadAddresses(book, folder);
}

Status SaveAddressBook(const AddressBook& book, const QString& folder)
{
    // Both files go to temporary files first and replace the old ones only when both are
    // complete, so a full disk or a failed write leaves the old pair as it was.
    QSaveFile tree(pathOf(folder, kTreeFileName));
    if (!openForSave(tree))
        return Status::failure(cannotCreateMessage(kTreeFileName));
    QSaveFile addresses(pathOf(folder, kAddressFileName));
    if (!openForSave(addresses))
        return Status::failure(cannotCreateMessage(kAddressFileName));

    if (!writeTreeFile(book, tree) || !writeAddressFile(book.lines(), addresses) || !tree.flush() ||
        !addresses.flush())
        return Status::failure(writeErrorMessage());
    // Each commit only renames a complete file into place; should the second rename fail, the
    // new tree file stands beside the old address file.
    if (!tree.commit() || !addresses.commit())
        return Status::failure(writeErrorMessage());
    return Status::success();
}

} // namespace linkbar::storage
