#pragma once

#include <QByteArray>
#include <QString>

namespace linkbar::bench {

// A made-up address book as the bytes of its two data files: categories with Chinese names,
// each holding entries with Chinese names and web or mail addresses. The same arguments always
// give the same bytes.
class BookGenerator
{
public:
    BookGenerator(int categories, int entriesPerCategory);

    int nodeCount() const { return m_nodes; }
    const QByteArray& treeFile() const { return m_tree; }
    const QByteArray& addressFile() const { return m_addresses; }

    // Writes "eadress.ead" and "urlmail.ead" into folder.
    bool writeTo(const QString& folder) const;

private:
    int m_nodes = 0;
    QByteArray m_tree;
    QByteArray m_addresses;
};

// The large book of the benchmarks, 1,000 categories of 99 entries (100,000 nodes), written into
// folder; a benchmark that cannot write it ends there.
void writeLargeBook(const QString& folder);

} // namespace linkbar::bench
