#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QByteArrayList>

// Building the book a test starts from. A step that fails ends the test program with the status
// message: a test on a book other than the one it describes proves nothing.
namespace testsupport {

// The node an add made.
linkbar::Node* require(const linkbar::AddressBook::AddResult& result);
void require(const linkbar::Status& status);

// Builds a tree from records in pre-order; each leading '>' is one level. Only the tree: the
// address list is not touched.
void buildTree(linkbar::AddressBook& book, const QByteArrayList& records);

} // namespace testsupport
