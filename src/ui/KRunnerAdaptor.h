#pragma once

#include "ui/DesktopSearchTypes.h"

#include <QDBusAbstractAdaptor>

namespace linkbar::ui {

class DesktopSearch;

// KRunner's interface for a runner of another program (Plasma 5.27): Actions, Match and Run,
// answered by the desktop search it belongs to.
class KRunnerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    explicit KRunnerAdaptor(DesktopSearch* search);

public slots:
    RemoteActions Actions();
    RemoteMatches Match(const QString& query);
    void Run(const QString& matchId, const QString& actionId);

private:
    DesktopSearch* m_search;
};

} // namespace linkbar::ui
