#pragma once

#include "platform/HelpViewer.h"

#include <QStringList>

namespace testsupport {

// Shows nothing: remembers every help topic asked for, as "help file path|topic", and every help
// page, as its path.
class RecordingHelpViewer : public linkbar::platform::HelpViewer
{
public:
    QStringList calls;
    // Whether the desktop is taken to have a viewer for "Help.chm".
    bool helpFileViewer = true;

    bool canShowHelpFiles() override;
    void showTopic(const QString& helpFilePath, const QString& topic) override;
    void showPage(const QString& pagePath) override;
};

} // namespace testsupport
