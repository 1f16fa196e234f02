#pragma once

#include "model/AddressBook.h"
#include "storage/TreeFile.h"

#include <QByteArray>
#include <vector>

namespace linkbar::storage {

// The book as it was at one moment, taken on the thread that owns the book and turned into file
// bytes on any other. Each text and line shares the book's bytes, so taking it copies no text: it
// costs a walk over the nodes, one reference per text and a copy of the address list (8 bytes a
// line read from the file). A later change to the book copies the text it changes, as for any
// shared byte array, and leaves the snapshot as it was.
class BookSnapshot
{
public:
    BookSnapshot() = default;
    static BookSnapshot of(const AddressBook& book);

    int nodeCount() const { return int(m_tree.size()); }
    // The data files' bytes for this book, as a save writes them.
    QByteArray treeFile() const;
    QByteArray addressFile() const;

private:
    std::vector<TreeRecord> m_tree;
    AddressLines m_lines;
};

} // namespace linkbar::storage
