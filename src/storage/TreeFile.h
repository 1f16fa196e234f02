#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class QIODevice;

namespace linkbar::storage {

// The tree file: one record per node in pre-order, the node's depth in tabs, its text, CR LF.

// Appends the nodes the content describes to the tree (the address list is not touched).
// A line's level is its number of leading tabs and spaces; the rest of the line is the node's
// text. The first line is a root whatever its level; after that a line may go at most one level
// deeper than the line before it, or the reading stops with "Invalid level (%d) for item "%s"".
// Nodes placed before that stay.
Status readTreeFile(AddressBook& book, QByteArrayView content);

// The same, with the nodes' texts sharing the bytes of content instead of copies of their own.
// endsAtNul, when given, is set when a NUL byte ended the text before the end of content.
Status readTreeFileShared(AddressBook& book, const QByteArray& content, bool* endsAtNul = nullptr);

// Writes every node's record. A text's leading blanks are left out: they would read back as
// levels. A CR, LF or NUL inside a text is written as a space, so that the record stays one line.
// False when the device did not take every byte.
bool writeTreeFile(const AddressBook& book, QIODevice& device);
// The bytes writeTreeFile writes for the book; it writes one line a node.
qint64 treeFileSize(const AddressBook& book);

// One node's record as the tree file holds it: its depth and its text.
struct TreeRecord
{
    int depth = 0;
    QByteArray text;
};

// The same bytes as writeTreeFile for the records of a book taken earlier, in pre-order.
bool writeTreeFile(const std::vector<TreeRecord>& records, QIODevice& device);

} // namespace linkbar::storage
