#include "support/BookShape.h"

namespace testsupport {

QByteArray shape(const linkbar::AddressBook& book)
{
    QByteArray out;
    // Iterative, as trees may be deep: open brackets are closed when the depth falls.
    int open = 0;
    int previous = -1;
    book.forEachPreOrder([&](const linkbar::Node* node, int depth) {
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

} // namespace testsupport
