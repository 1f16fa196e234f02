#pragma once

#include "platform/LoginStart.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpViewer.h"
#include "support/RecordingHotkey.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SideBarOptions.h"
#include "ui/DesktopSearch.h"
#include "ui/HotkeySetting.h"
#include "ui/Unit1.h"

#include <QModelIndex>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QLineEdit;
class QTreeView;

namespace linkbar {
class Node;
}

namespace testsupport {

// A side bar as the program sets it up, on a program folder and a Favorites folder of its own,
// with doubles for the desktop (opener, help viewer), scripted message boxes and a driver that
// answers the next modal dialog the way a user would. What the folders hold, whether the side
// bar has its dialogs and whether it is shown are the options. A fixture that cannot be set up
// ends the test program.
class SideBarFixture
{
public:
    explicit SideBarFixture(const SideBarOptions& options = SideBarOptions());
    ~SideBarFixture();
    SideBarFixture(const SideBarFixture&) = delete;
    SideBarFixture& operator=(const SideBarFixture&) = delete;

    QTemporaryDir program;
    QTemporaryDir favorites;
    ScriptedMessageBoxes boxes;
    RecordingOpener opener;
    RecordingHelpViewer help;
    ModalDriver dialogs;
    // Starting at login, as a portable copy in the program folder does it: in the autostart
    // folder of $XDG_CONFIG_HOME, which a test that uses it sets to a folder of its own.
    linkbar::platform::LoginStart loginStart{program.filePath(QStringLiteral("linkbar"))};
    // With SideBarOptions::desktopSearch() only.
    std::unique_ptr<linkbar::ui::DesktopSearch> desktopSearch;
    // The combination the window system holds; its setting with SideBarOptions::hotkey() only.
    RecordingHotkey hotkey;
    std::unique_ptr<linkbar::ui::HotkeySetting> hotkeySetting;
    std::unique_ptr<linkbar::ui::Tlinkbarfrm> bar;
    QTreeView* tree = nullptr;

    // Shows the side bar active with the keyboard focus in the tree, as a user finds it.
    bool activate();

    // A file in the program folder, such as kTreeFile.
    QString programFile(const QString& name) const;
    // Puts an Internet shortcut into the Favorites folder (the side bar finds it on a refresh).
    void addFavorite(const QString& fileName) const;

    // The last node with this text (as shown), its index in the tree, and selecting it ("" for
    // none).
    linkbar::Node* node(const QString& text) const;
    QModelIndex index(const QString& text) const;
    void select(const QString& text);

    // The selected node's text, or "" when nothing is selected.
    QString selected() const;

    // The tree as the tree file writes it: one node a line, indented by tabs.
    QStringList treeLines() const;
    // The address list.
    QStringList addressLines() const;

    // The in-place editor, while a node's text is being edited.
    QLineEdit* editor() const;
};

} // namespace testsupport
