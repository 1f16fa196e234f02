#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "platform/AddressOpener.h"
#include "platform/DataFolder.h"
#include "platform/DisplaySession.h"
#include "platform/FavoritesFolder.h"
#include "platform/HelpViewer.h"
#include "platform/Hotkey.h"
#include "platform/LoginStart.h"
#include "platform/ProgramFolder.h"
#include "platform/StackLimit.h"
#include "platform/StateFolder.h"
#include "platform/TerminationSignals.h"
#include "ui/AppIcon.h"
#include "ui/DesktopScale.h"
#include "ui/DesktopSearch.h"
#include "ui/Fonts.h"
#include "ui/HotkeySetting.h"
#include "ui/SideBarServices.h"
#include "ui/TreeFilter.h"
#include "ui/Unit1.h"
#include "ui/WidgetMessageBoxes.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    // Options are carried out without a window (or a display); none starts the side bar.
    if (const std::optional<int> status = linkbar::app::runCommandLine(argc, argv))
        return *status;
    const linkbar::app::BarRequest request = linkbar::app::barRequest(argc, argv);
    linkbar::platform::reserveStackForDeepTrees();
    if (!linkbar::platform::prepareDisplay(argc, argv)) {
        std::fputs(
            "linkbar: no display found (DISPLAY is not set; on a Wayland session XWayland is "
            "needed). To run without a screen use xvfb-run, or set "
            "QT_QPA_PLATFORM=offscreen.\n",
            stderr);
        return 1;
    }
    // Sizes follow the desktop's scale, as other programs' do.
    linkbar::ui::followDesktopScale();

    QApplication app(argc, argv);
    // An installed program's first start makes its data folder (its canonical path names the
    // lock).
    const bool dataFolderIsNew = !QFileInfo::exists(linkbar::platform::dataFolder());
    // One side bar per data folder: a later start shows the running one and ends.
    linkbar::app::SingleInstance instance(linkbar::platform::dataFolder());
    auto role = instance.start(
        request.search ? linkbar::app::SingleInstance::searchRequest(request.text) : QByteArray());
    // A command for a key says why on the error output (above) rather than in a box.
    if (role == linkbar::app::SingleInstance::Role::Busy && request.command)
        return 1;
    if (role == linkbar::app::SingleInstance::Role::Busy) {
        linkbar::ui::WidgetMessageBoxes busyBoxes;
        role = instance.askWhenBusy(busyBoxes);
    }
    if (role != linkbar::app::SingleInstance::Role::First)
        return role == linkbar::app::SingleInstance::Role::HandedOver ? 0 : 1;
    linkbar::ui::installFontSubstitutions();
    QApplication::setWindowIcon(linkbar::ui::programIconSet());
    QGuiApplication::setDesktopFileName(QStringLiteral(LINKBAR_APP_ID));

    linkbar::platform::DesktopOpener opener;
    linkbar::platform::DesktopHelpViewer helpViewer;
    linkbar::ui::WidgetMessageBoxes messageBoxes;
    linkbar::ui::SideBarServices services;
    services.dataFolder = linkbar::platform::dataFolder();
    services.dataFolderIsNew = dataFolderIsNew;
    services.recoveryFolder = linkbar::platform::stateFolder();
    services.helpFolder = linkbar::platform::bundledHelpFolder();
    services.favoritesFolder = linkbar::platform::favoritesFolder();
    services.opener = &opener;
    services.helpViewer = &helpViewer;
    services.messageBoxes = &messageBoxes;
    // A portable copy starts at login by its own path, the installed program by its command.
    const bool portable = QFileInfo(services.dataFolder).canonicalFilePath() ==
                          QFileInfo(linkbar::platform::programFolder()).canonicalFilePath();
    const linkbar::platform::LoginStart loginStart(
        portable ? QCoreApplication::applicationFilePath() : QString());
    services.loginStart = &loginStart;
    // Only the installed program answers the desktop's search under the program's own name.
    linkbar::ui::DesktopSearch desktopSearch(services.dataFolder, !portable);
    services.desktopSearch = &desktopSearch;
    // The side bar's own key combination, kept in linkbar.ini.
    linkbar::platform::DesktopHotkey hotkey;
    linkbar::ui::HotkeySetting hotkeySetting(services.dataFolder, hotkey);
    services.hotkey = &hotkeySetting;

    // The side bar is the main window: closing it ends the program. The dialogs are created
    // once, hidden, and belong to it, so they stay above it and go with it.
    linkbar::ui::Tlinkbarfrm linkbarfrm(services);
    auto* form2 = new linkbar::ui::TForm2(&linkbarfrm);
    auto* form3 = new linkbar::ui::TForm3(&linkbarfrm);
    auto* form4 = new linkbar::ui::TForm4(services, &linkbarfrm);
    linkbarfrm.setDialogs(form2, form3, form4);
    // A later start brings the side bar into view, with its filter open when it asks to search.
    QObject::connect(&instance, &linkbar::app::SingleInstance::showRequested, &linkbarfrm,
                     &linkbar::ui::Tlinkbarfrm::bringIntoView);
    // While a dialog or a box is open the filter stays as it is: what the dialog does when it
    // closes may depend on the selection.
    const auto showSearch = [&linkbarfrm](const QString& text) {
        linkbarfrm.bringIntoView();
        if (QApplication::activeModalWidget() == nullptr)
            linkbarfrm.treeFilter()->open(text);
    };
    QObject::connect(&instance, &linkbar::app::SingleInstance::searchRequested, &linkbarfrm,
                     showSearch);
    QObject::connect(&desktopSearch, &linkbar::ui::DesktopSearch::searchRequested, &linkbarfrm,
                     showSearch);
    // The key combination does what "--search" without a text does.
    QObject::connect(&hotkeySetting, &linkbar::ui::HotkeySetting::pressed, &linkbarfrm,
                     [showSearch] { showSearch(QString()); });
    hotkeySetting.start();
    instance.importOnRequest(
        [&linkbarfrm](const QString& path, const linkbar::app::SingleInstance::Answer& answer) {
            linkbarfrm.importForRequest(path, answer);
        });
    linkbarfrm.show();
    if (request.search)
        showSearch(request.text);
    // SIGTERM, SIGHUP and SIGINT end the bar without the close question, the changes kept in
    // the recovery file; before this point they end the process as they always do.
    const linkbar::platform::TerminationSignals endRequests(
        [&linkbarfrm] { linkbarfrm.endWithoutAsking(); });
    return app.exec();
}
