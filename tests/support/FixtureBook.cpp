/*
 * Checks each building step's status and turns flat records into a tree.
 */
#include "support/FixtureBook.h"

#include <vector>

namespace testsupport {

using linkbar::Node;

linkbar::Node* require(const linkbar::AddressBook::AddResult& result)
{
    require(result.status);
    return result.node;
}

void require(const linkbar::Status& status)
{
    if (!status.ok())
        qFatal("building the fixture book failed: %s", qPrintable(status.message()));
}

void buildTree(linkbar::AddressBook& book, const QByteArrayList& records)
{
    std::vector<Node*> path;
    for (const QByteArray& record : records) {
        qsizetype depth = 0;
        while (depth < record.size() && record[depth] == '>')
            ++depth;
        // Keeps just the record's ancestors: after "a", ">b", ">>c", the record ">d" cuts the path
        // to a, its parent. Depth may grow by one at most, or the parent is null.
        path.resize(size_t(depth));
        path.push_back(book.appendNode(depth ? path.back() : nullptr, record.sliced(depth)));
    }
}

} // namespace testsupport
