/*
 * Flattens a live book into records and lines that stand apart from its nodes, then turns either
 * part into its file's bytes through a buffer in memory.
 */
#include "storage/BookSnapshot.h"

#include "storage/AddressFile.h"

#include <QBuffer>

namespace linkbar::storage {

BookSnapshot BookSnapshot::of(const AddressBook& book)
{
    BookSnapshot snapshot;
    snapshot.m_tree.reserve(size_t(book.nodeCount()));
    // Pre-order puts a parent before its children, so the depth beside each text is enough to keep
    // the tree's shape.
    book.forEachPreOrder([&snapshot](const Node* node, int depth) {
        snapshot.m_tree.push_back({depth, node->text()});
    });
    snapshot.m_lines = book.lines();
    return snapshot;
}

QByteArray BookSnapshot::treeFile() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer in memory takes every byte.
    (void)writeTreeFile(m_tree, buffer);
    return bytes;
}

QByteArray BookSnapshot::addressFile() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    (void)writeAddressFile(m_lines, buffer);
    return bytes;
}

} // namespace linkbar::storage
