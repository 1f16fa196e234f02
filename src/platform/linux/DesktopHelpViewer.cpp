#include "platform/HelpViewer.h"
#include "platform/linux/OpenTarget.h"

#include <QProcess>

namespace linkbar::platform {

// The desktop's viewer for help files (xchm, kchmviewer, ...) is reached through xdg-open,
// which passes no topic: the viewer opens the file at its own start page. A missing file opens
// nothing.
void DesktopHelpViewer::showTopic(const QString& helpFilePath, const QString& topic)
{
    Q_UNUSED(topic);
    const QString url = existingFileUrl(helpFilePath);
    if (!url.isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace linkbar::platform
