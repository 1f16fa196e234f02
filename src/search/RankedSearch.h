#pragma once

#include "search/BookFilter.h"

#include <QString>
#include <vector>

namespace linkbar {
class AddressBook;
class Node;
} // namespace linkbar

namespace linkbar::search {

// The entries the tree's filter finds for a text (BookFilter: names, addresses, pinyin), best
// first: those whose whole name the text spells, then those whose name it begins, then the
// rest, each group in the book's order. Categories are not among them. Reads the book and
// never changes it.
class RankedSearch
{
public:
    enum class Rank { WholeName, NameStart, Other };
    struct Result
    {
        const Node* node;
        Rank rank;
    };

    explicit RankedSearch(const AddressBook& book) : m_filter(book) {}

    // The names or addresses changed or nodes came or went.
    void invalidateIndex() { m_filter.invalidateIndex(); }

    // At most `limit` entries that `text` finds, best first.
    std::vector<Result> find(const QString& text, int limit);

    // How well the query's words match the name (GBK bytes).
    static Rank rankOf(QByteArrayView name, const SearchQuery& query);

private:
    BookFilter m_filter;
    std::vector<Result> m_found;
};

} // namespace linkbar::search
