#include "search/SearchIndex.h"

#include "model/AddressBook.h"
#include "search/NodeMatcher.h"

namespace linkbar::search {

void SearchIndex::rebuild(const AddressBook& book)
{
    m_letters.clear();
    m_letters.reserve(std::size_t(book.nodeCount()));
    book.forEachPreOrder([this](const Node* node, int) {
        m_letters.push_back(NodeMatcher::nameLetters(node->text()));
    });
    // A book that shrank gives its room back.
    if (m_letters.capacity() > m_letters.size() * 2)
        m_letters.shrink_to_fit();
    m_valid = true;
}

} // namespace linkbar::search
