/*
 * Notes help requests in one list in the order they come, and reports a viewer or none as the test
 * has set.
 */
#include "support/RecordingHelpViewer.h"

namespace testsupport {

bool RecordingHelpViewer::canShowHelpFiles()
{
    return helpFileViewer;
}

void RecordingHelpViewer::showTopic(const QString& helpFilePath, const QString& topic)
{
    calls << helpFilePath + QLatin1Char('|') + topic;
}

void RecordingHelpViewer::showPage(const QString& pagePath)
{
    calls << pagePath;
}

} // namespace testsupport
