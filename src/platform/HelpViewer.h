#pragma once

#include <QString>

namespace linkbar::platform {

// Shows one topic of a help file. The outcome is not reported.
class HelpViewer
{
public:
    virtual ~HelpViewer() = default;
    virtual void showTopic(const QString& helpFilePath, const QString& topic) = 0;
};

// The desktop's viewer for the help file.
class DesktopHelpViewer : public HelpViewer
{
public:
    void showTopic(const QString& helpFilePath, const QString& topic) override;
};

} // namespace linkbar::platform
