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

// Whether the GBK text has more than `most` characters; a character has one byte or two, so
// most texts are settled by their length alone.
bool longerThan(QByteArrayView text, qsizetype most)
{
    if (text.size() <= most)
        return false;
    if (text.size() > 2 * most)
        return true;
    return characterCount(text) > most;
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
    // An entry is kept while it can still be among the first `limit`: every better or equal
    // rank found so far comes before it, and later ones only add to them. Once the whole names
    // and the name starts found fill the list, only a whole name can enter; a character of the
    // text spells at most one character of a name, so a name longer than the text is passed
    // over without working out its rank.
    const qsizetype longestWholeName = text.size();
    std::size_t counts[3] = {0, 0, 0};
    std::size_t& wholeNames = counts[static_cast<int>(Rank::WholeName)];
    std::size_t& nameStarts = counts[static_cast<int>(Rank::NameStart)];
    const auto most = std::size_t(limit);
    // The slots' own fields say what is a category (shown right under the top) and what
    // matches, without a look at the node.
    for (int slot = 1; slot < m_filter.slotCount() && wholeNames < most; ++slot) {
        if (!m_filter.isMatch(slot) || m_filter.parentSlot(slot) == 0)
            continue;
        const Node* node = m_filter.node(slot);
        if (wholeNames + nameStarts >= most && longerThan(node->text(), longestWholeName))
            continue;
        const Rank rank = rankOf(node->text(), m_filter.query());
        std::size_t ahead = 0; // the entries found so far that come before this one
        for (int r = 0; r <= static_cast<int>(rank); ++r)
            ahead += counts[r];
        if (ahead >= most)
            continue;
        ++counts[static_cast<int>(rank)];
        m_found.push_back({node, rank});
    }
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const Result& a, const Result& b) { return a.rank < b.rank; });
    if (m_found.size() > std::size_t(limit))
        m_found.resize(std::size_t(limit));
    return m_found;
}

} // namespace linkbar::search
