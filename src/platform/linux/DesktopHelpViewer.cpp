#include "platform/HelpViewer.h"
#include "platform/linux/OpenTarget.h"

#include <QProcess>

namespace linkbar::platform {

namespace {

// The names compiled help files go by in the shared MIME database.
const char* const kHelpFileTypes[] = {"application/vnd.ms-htmlhelp", "application/x-chm"};
constexpr int kQueryMs = 3000;

// Started directly, without a shell; the target is always a file:// URL, never an option.
void openUrl(const QString& path)
{
    const QString url = existingFileUrl(path);
    if (!url.isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace

// A desktop that can open a compiled help file names a default program for its type.
bool DesktopHelpViewer::canShowHelpFiles()
{
    for (const char* type : kHelpFileTypes) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(type)});
        if (!query.waitForFinished(kQueryMs)) {
            query.kill();
            query.waitForFinished();
            continue;
        }
        if (query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
            !query.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    return false;
}

// The desktop's viewer for help files (xchm, kchmviewer, ...) is reached through xdg-open,
// which passes no topic: the viewer opens the file at its own start page. A missing file opens
// nothing.
void DesktopHelpViewer::showTopic(const QString& helpFilePath, const QString& topic)
{
    Q_UNUSED(topic);
    openUrl(helpFilePath);
}

void DesktopHelpViewer::showPage(const QString& pagePath)
{
    openUrl(pagePath);
}

} // namespace linkbar::platform
