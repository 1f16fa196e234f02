#pragma once

#include "ui/DesktopSearchTypes.h"

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace linkbar::ui {

class DesktopSearch;

// GNOME Shell's interface for a search provider, answered by the desktop search it belongs to.
class SearchProviderAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    explicit SearchProviderAdaptor(DesktopSearch* search);

public slots:
    QStringList GetInitialResultSet(const QStringList& terms);
    QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    ResultMetas GetResultMetas(const QStringList& identifiers);
    void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    DesktopSearch* m_search;
};

} // namespace linkbar::ui
