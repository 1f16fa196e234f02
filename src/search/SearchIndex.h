#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace linkbar {
class AddressBook;
}

namespace linkbar::search {

// What a search needs to know of each node beyond its bytes, made once from the book and kept
// until the book changes, one entry a node in pre-order: the letters its name's pinyin readings
// and ASCII characters hold (NodeMatcher::nameLetters), and the letters and digits its name and
// the searched part of its address hold as characters of their own (NodeMatcher::plainChars).
// A keystroke rules most nodes out from these without looking at their bytes, and settles most
// one-letter words from them alone.
class SearchIndex
{
public:
    struct Entry
    {
        quint32 letters;
        quint32 name;
        quint32 address;
    };

    void rebuild(const AddressBook& book);
    // The names changed: the next search rebuilds the index.
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }

    const Entry& at(int position) const { return m_entries[std::size_t(position)]; }
    quint32 letters(int position) const { return at(position).letters; }
    int size() const { return int(m_entries.size()); }
    // The memory the index holds, in bytes.
    std::size_t memoryBytes() const { return m_entries.capacity() * sizeof(Entry); }

private:
    std::vector<Entry> m_entries;
    bool m_valid = false;
};

} // namespace linkbar::search
