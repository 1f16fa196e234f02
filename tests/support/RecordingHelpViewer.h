#pragma once

#include "platform/HelpViewer.h"

#include <QStringList>

namespace testsupport {

// Shows nothing: remembers every help topic asked for, as "help file path|topic".
class RecordingHelpViewer : public linkbar::platform::HelpViewer
{
public:
    QStringList calls;

    void showTopic(const QString& helpFilePath, const QString& topic) override;
};

} // namespace testsupport
