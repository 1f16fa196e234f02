#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace linkbar {
class AddressBook;
}

namespace linkbar::search {

// What a search needs to know of each name beyond its bytes, made once from the book and kept
// until the names change: the letters its pinyin readings and ASCII characters hold
// (NodeMatcher::nameLetters), one entry a node in pre-order. A keystroke rules most names out
// from it without looking at their readings.
class SearchIndex
{
public:
    void rebuild(const AddressBook& book);
    // The names changed: the next search rebuilds the index.
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }

    quint32 letters(int position) const { return m_letters[std::size_t(position)]; }
    int size() const { return int(m_letters.size()); }
    // The memory the index holds, in bytes.
    std::size_t memoryBytes() const { return m_letters.capacity() * sizeof(quint32); }

private:
    std::vector<quint32> m_letters;
    bool m_valid = false;
};

} // namespace linkbar::search
