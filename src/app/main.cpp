#include "platform/AddressOpener.h"
#include "platform/FavoritesFolder.h"
#include "platform/HelpViewer.h"
#include "platform/ProgramFolder.h"
#include "ui/Fonts.h"
#include "ui/SideBarServices.h"
#include "ui/StackLimit.h"
#include "ui/Unit1.h"
#include "ui/WidgetMessageBoxes.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
bool platformChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

// Picks the display connection before Qt does. Answers false when there is no display at all.
bool chooseDisplay(int argc, char** argv)
{
    if (platformChosen(argc, argv))
        return true;
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!x11 && !waylandDisplay)
        return false;
    // A Wayland window cannot place itself, and the side bar must sit at the top of the
    // screen to dock there: run on XWayland when it is available.
    const bool waylandSession =
        waylandDisplay || qgetenv("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0;
    if (waylandSession && x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
#else
bool chooseDisplay(int, char**)
{
    return true;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    linkbar::ui::reserveStackForDeepTrees();
    if (!chooseDisplay(argc, argv)) {
        std::fputs("linkbar: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run it "
                   "under xvfb-run or set QT_QPA_PLATFORM=offscreen\n",
                   stderr);
        return 1;
    }
    // Every size and position is in device pixels; nothing is scaled for the display.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication app(argc, argv);
    linkbar::ui::installFontSubstitutions();

    linkbar::platform::DesktopOpener opener;
    linkbar::platform::DesktopHelpViewer helpViewer;
    linkbar::ui::WidgetMessageBoxes messageBoxes;
    linkbar::ui::SideBarServices services;
    services.programFolder = linkbar::platform::programFolder();
    services.favoritesFolder = linkbar::platform::favoritesFolder();
    services.opener = &opener;
    services.helpViewer = &helpViewer;
    services.messageBoxes = &messageBoxes;

    // The side bar is the main window: closing it ends the program. The dialogs are created
    // once, hidden, and belong to it, so they stay above it and go with it.
    linkbar::ui::Tlinkbarfrm linkbarfrm(services);
    auto* form2 = new linkbar::ui::TForm2(&linkbarfrm);
    auto* form3 = new linkbar::ui::TForm3(&linkbarfrm);
    auto* form4 = new linkbar::ui::TForm4(services, &linkbarfrm);
    linkbarfrm.setDialogs(form2, form3, form4);
    linkbarfrm.show();
    return app.exec();
}
