#include "search/RankedSearch.h"

#include "model/Node.h"
#include "search/NodeMatcher.h"

#include <algorithm>

namespace linkbar::search {

namespace {

// The characters of a GBK text: a lead byte above 0x80 starts a character of two bytes.
int characterCount(QByteArrayView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++count)
        i += static_cast<unsigned char>(text[i]) > 0x80 && i + 1 < text.size() ? 2 : 1;
    return count;
}

} // namespace

RankedSearch::Rank RankedSearch::rankOf(QByteArrayView name, const SearchQuery& query)
{
    std::vector<std::pair<int, int>> parts = NodeMatcher::highlights(name, query);
    std::sort(parts.begin(), parts.end());
    if (parts.empty() || parts.front().first != 0)
        return Rank::Other;
    // The parts, joined where they touch or overlap, reach the name's end.
    int reached = 0;
    for (const auto& [first, last] : parts) {
        if (first > reached)
            return Rank::NameStart;
        reached = std::max(reached, last);
    }
    return reached >= characterCount(name) ? Rank::WholeName : Rank::NameStart;
}

std::vector<RankedSearch::Result> RankedSearch::find(const QString& text, int limit)
{
    m_found.clear();
    m_filter.setQuery(text);
    if (m_filter.query().isEmpty() || limit <= 0)
        return {};
    m_filter.run();
    // Each rank keeps its first `limit` entries in the book's order; once the best rank has
    // that many, nothing later can come before them.
    // A character of the text spells at most one character of a name, so once the two lower
    // ranks are full, a name longer than the text is passed over without working out its rank.
    const qsizetype longestWholeName = text.size();
    int wholeNames = 0;
    std::size_t counts[3] = {0, 0, 0};
    for (int slot = 1; slot < m_filter.slotCount() && wholeNames < limit; ++slot) {
        const Node* node = m_filter.node(slot);
        if (node->isCategory() || !m_filter.isMatch(slot))
            continue;
        if (counts[static_cast<int>(Rank::NameStart)] == std::size_t(limit) &&
            counts[static_cast<int>(Rank::Other)] == std::size_t(limit) &&
            characterCount(node->text()) > longestWholeName)
            continue;
        const Rank rank = rankOf(node->text(), m_filter.query());
        std::size_t& count = counts[static_cast<int>(rank)];
        if (count == std::size_t(limit))
            continue;
        ++count;
        wholeNames += rank == Rank::WholeName;
        m_found.push_back({node, rank});
    }
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const Result& a, const Result& b) { return a.rank < b.rank; });
    if (m_found.size() > std::size_t(limit))
        m_found.resize(std::size_t(limit));
    return m_found;
}

} // namespace linkbar::search
