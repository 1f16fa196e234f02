#include "ui/KRunnerAdaptor.h"

#include "ui/DesktopSearch.h"

namespace linkbar::ui {

namespace {

// KRunner's kinds of match: one that is exactly what was asked for, and one that may be.
constexpr int kExactMatch = 100;
constexpr int kPossibleMatch = 30;

} // namespace

KRunnerAdaptor::KRunnerAdaptor(DesktopSearch* search)
    : QDBusAbstractAdaptor(search), m_search(search)
{
}

// A link has one thing to do, opening it, which Run does without an action.
RemoteActions KRunnerAdaptor::Actions()
{
    return {};
}

RemoteMatches KRunnerAdaptor::Match(const QString& query)
{
    RemoteMatches matches;
    const QList<DesktopSearch::Result> results = m_search->find({query});
    for (int i = 0; i < results.size(); ++i) {
        const DesktopSearch::Result& result = results[i];
        RemoteMatch match;
        match.id = result.id;
        match.text = result.name;
        match.type = result.wholeName ? kExactMatch : kPossibleMatch;
        // KRunner orders by relevance: the order found, best first.
        match.relevance = 1.0 - 0.01 * i;
        match.properties.insert(QStringLiteral("subtext"), result.category);
        match.properties.insert(QStringLiteral("icon-data"), QVariant::fromValue(result.picture));
        matches << match;
    }
    return matches;
}

void KRunnerAdaptor::Run(const QString& matchId, const QString& actionId)
{
    if (actionId.isEmpty())
        m_search->open(matchId);
}

} // namespace linkbar::ui
