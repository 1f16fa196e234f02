/*
 * Walks the book once in pre-order and stores three character masks a node, so that a position in
 * the index is the node's place in that walk.
 */
#include "search/SearchIndex.h"

#include "model/AddressBook.h"
#include "model/Node.h"
#include "search/NodeMatcher.h"

namespace linkbar::search {

void SearchIndex::rebuild(const AddressBook& book)
{
    m_entries.clear();
    m_entries.reserve(std::size_t(book.nodeCount()));
    const AddressLines& lines = book.lines();
    book.forEachPreOrder([this, &lines](const Node* node, int depth) {
        // The size before the push is this node's position, which also picks its address line;
        // positions past the last line get an empty address mask.
        const std::size_t at = m_entries.size();
        // A category's line is only its name again.
        const quint32 address =
            depth > 0 && at < lines.size()
                ? NodeMatcher::plainChars(NodeMatcher::searchedPart(lines.view(at)))
                : 0;
        m_entries.push_back(Entry{NodeMatcher::nameLetters(node->text()),
                                  NodeMatcher::plainChars(node->text()), address});
    });
    // A book that shrank gives its room back.
    if (m_entries.capacity() > m_entries.size() * 2)
        m_entries.shrink_to_fit();
    m_valid = true;
}

} // namespace linkbar::search
