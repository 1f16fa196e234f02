/*
 * Answers search calls arriving over D-Bus by handing each to the desktop search, and keeps no
 * results between calls. The ids given out by the two result set calls are what the shell later
 * passes back to GetResultMetas and ActivateResult.
 */
#include "ui/SearchProviderAdaptor.h"

#include "ui/DesktopSearch.h"

namespace linkbar::ui {

// The search is also the parent: Qt finds the adaptor among its children and deletes it along with
// the search.
SearchProviderAdaptor::SearchProviderAdaptor(DesktopSearch* search)
    : QDBusAbstractAdaptor(search), m_search(search)
{
}

QStringList SearchProviderAdaptor::GetInitialResultSet(const QStringList& terms)
{
    QStringList ids;
    for (const DesktopSearch::Result& result : m_search->find(terms))
        ids << result.id;
    return ids;
}

QStringList SearchProviderAdaptor::GetSubsearchResultSet(const QStringList& previousResults,
                                                         const QStringList& terms)
{
    return m_search->narrow(previousResults, terms);
}

ResultMetas SearchProviderAdaptor::GetResultMetas(const QStringList& identifiers)
{
    ResultMetas metas;
    for (const DesktopSearch::Result& result : m_search->describe(identifiers)) {
        QVariantMap meta;
        meta.insert(QStringLiteral("id"), result.id);
        meta.insert(QStringLiteral("name"), result.name);
        meta.insert(QStringLiteral("description"), result.category);
        meta.insert(QStringLiteral("icon-data"), QVariant::fromValue(result.picture));
        metas << meta;
    }
    return metas;
}

// The terms and the timestamp go unused; the id alone decides what opens.
void SearchProviderAdaptor::ActivateResult(const QString& identifier, const QStringList&, uint)
{
    m_search->open(identifier);
}

void SearchProviderAdaptor::LaunchSearch(const QStringList& terms, uint)
{
    m_search->launch(terms);
}

} // namespace linkbar::ui
