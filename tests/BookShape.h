#pragma once

#include "model/AddressBook.h"

#include <QByteArray>

// The address book's tree written short, for tests.
namespace booktest {

using linkbar::AddressBook;
using linkbar::Node;

// The tree as "A(a1,a2),B(b1)", so a whole shape fits in one table cell.
inline QByteArray shape(const AddressBook& book)
{
    QByteArray out;
    // Iterative, as trees may be deep: open brackets are closed when the depth falls.
    int open = 0;
    int previous = -1;
    book.forEachPreOrder([&](const Node* node, int depth) {
        if (depth > previous) {
            if (previous >= 0) {
                out += '(';
                ++open;
            }
        } else {
            for (int d = previous; d > depth; --d) {
                out += ')';
                --open;
            }
            out += ',';
        }
        out += node->text();
        previous = depth;
    });
    out += QByteArray(open, ')');
    return out;
}

} // namespace booktest
