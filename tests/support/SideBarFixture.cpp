/*
 * Prepares two temporary folders from the options, fills in the services with the fixture's own
 * doubles and builds the side bar on them. The services point into the fixture, so the doubles
 * have to outlive the bar. The remaining methods drive the bar or read its book, converting
 * between the text a test writes and the ANSI bytes the nodes hold.
 */
#include "support/SideBarFixture.h"

#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "ui/TreeModel.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace testsupport {

using linkbar::Node;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;

SideBarFixture::SideBarFixture(const SideBarOptions& options)
{
    if (!program.isValid() || !favorites.isValid())
        qFatal("cannot make the side bar fixture's folders");
    if (options.treeFile())
        writeFile(programFile(kTreeFile), *options.treeFile());
    if (options.addressFile())
        writeFile(programFile(kAddressFile), *options.addressFile());
    // Written after the data files, so an entry with the name of one of them replaces its bytes.
    for (const auto& [name, bytes] : options.otherFiles())
        writeFile(programFile(name), bytes);
    for (const QString& name : options.favorites())
        addFavorite(name);

    linkbar::ui::SideBarServices services;
    services.dataFolder = program.path();
    services.dataFolderIsNew = options.dataFolderIsNew();
    services.favoritesFolder = favorites.path();
    services.homeFolder = options.home();
    services.loadLimits = options.limits();
    services.opener = &opener;
    services.helpViewer = &help;
    services.messageBoxes = &boxes;
    services.loginStart = &loginStart;
    if (options.withDesktopSearch()) {
        // Made before the bar because the services carry a plain pointer to it; without the option
        // that pointer is not set here.
        desktopSearch = std::make_unique<linkbar::ui::DesktopSearch>(program.path(), false);
        services.desktopSearch = desktopSearch.get();
    }
    if (options.withHotkey()) {
        hotkeySetting = std::make_unique<linkbar::ui::HotkeySetting>(program.path(), hotkey);
        services.hotkey = hotkeySetting.get();
    }
    // The folders are filled by now, so whatever the bar reads from them is what the options asked
    // for.
    bar = std::make_unique<linkbar::ui::Tlinkbarfrm>(services);
    if (options.withDialogs()) {
        bar->setDialogs(new linkbar::ui::TForm2(bar.get()), new linkbar::ui::TForm3(bar.get()),
                        new linkbar::ui::TForm4(services, bar.get()));
    }
    tree = bar->TreeView1;
    if (options.shown())
        bar->show();
}

// Members go in reverse order of declaration: the bar first, then the settings and doubles it was
// given, and the two folders last.
SideBarFixture::~SideBarFixture() = default;

bool SideBarFixture::activate()
{
    QApplication::setActiveWindow(bar.get());
    // Focus counts only in an active window, so this waits for activation and gives false if it
    // does not come in time.
    if (!QTest::qWaitForWindowActive(bar.get()))
        return false;
    tree->setFocus();
    return tree->hasFocus();
}

QString SideBarFixture::programFile(const QString& name) const
{
    return program.filePath(name);
}

void SideBarFixture::addFavorite(const QString& fileName) const
{
    writeFile(favorites.filePath(fileName), "[InternetShortcut]\r\n");
}

Node* SideBarFixture::node(const QString& text) const
{
    // Where several nodes share a text, the last one is meant, and index() and select() follow
    // suit.
    return bar->book().FindLastByText(toAnsi(text));
}

QModelIndex SideBarFixture::index(const QString& text) const
{
    return bar->treeModel()->indexOf(node(text));
}

void SideBarFixture::select(const QString& text)
{
    // An empty text clears the selection and is not looked up as a node's name.
    bar->selectNode(text.isEmpty() ? nullptr : node(text));
}

QString SideBarFixture::selected() const
{
    const Node* n = bar->selectedNode();
    return n ? fromAnsi(n->text()) : QString();
}

QStringList SideBarFixture::treeLines() const
{
    QStringList lines;
    bar->book().forEachPreOrder([&](const Node* n, int depth) {
        // A node at depth 2 gets two tabs before its text, one at depth 0 none.
        lines << QString(depth, QLatin1Char('\t')) + fromAnsi(n->text());
    });
    return lines;
}

QStringList SideBarFixture::addressLines() const
{
    QStringList lines;
    for (const QByteArray& line : bar->book().lines())
        lines << fromAnsi(line);
    return lines;
}

QLineEdit* SideBarFixture::editor() const
{
    // The editor is found by keyboard focus: a line edit outside the tree, as in a dialog, gives
    // null, and so does an in-place editor that has lost the focus.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit && tree->isAncestorOf(edit) ? edit : nullptr;
}

} // namespace testsupport
