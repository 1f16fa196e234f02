#include "support/RecordingHelpViewer.h"

namespace testsupport {

void RecordingHelpViewer::showTopic(const QString& helpFilePath, const QString& topic)
{
    calls << helpFilePath + QLatin1Char('|') + topic;
}

} // namespace testsupport
