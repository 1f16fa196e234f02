#pragma once

#include <QString>

namespace linkbar::platform {

// Shows the program's help: a topic of a compiled help file ("Help.chm"), or a page of the
// bundled HTML help. The outcome is not reported.
class HelpViewer
{
public:
    virtual ~HelpViewer() = default;
    // Whether the desktop has a viewer for compiled help files.
    virtual bool canShowHelpFiles() = 0;
    virtual void showTopic(const QString& helpFilePath, const QString& topic) = 0;
    // Opens an HTML page, named by its absolute path, in the user's browser.
    virtual void showPage(const QString& pagePath) = 0;
};

// The desktop's viewer for the help file and its browser for the pages.
class DesktopHelpViewer : public HelpViewer
{
public:
    bool canShowHelpFiles() override;
    void showTopic(const QString& helpFilePath, const QString& topic) override;
    void showPage(const QString& pagePath) override;
};

} // namespace linkbar::platform
