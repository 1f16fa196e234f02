/*
 * Keeps the address book's favorites category filled from the source the user picks in a menu: a
 * folder or a browser profile. Picking one stores it in the data folder and asks the window to
 * refresh; rebuild() reads the stored choice back. A folder is collected and put in place within
 * that call, while a browser is read by BackgroundFavorites, whose result waits in m_read until
 * applyWhenFree() finds the window idle or finish() takes it. Either way the swap goes through
 * replaceCategory().
 */
#include "ui/SideBarFavorites.h"

#include "browsers/BrowserFavorites.h"
#include "browsers/BrowserProfiles.h"
#include "browsers/FavoritesSource.h"
#include "favorites/FavoritesCategory.h"
#include "favorites/FolderTree.h"
#include "model/AddressBook.h"
#include "model/UndoStack.h"
#include "ui/ErrorBoxText.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarRecovery.h"
#include "ui/SideBarServices.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace linkbar::ui {

namespace {

const char kSourceMenu[] = "收藏夹来源";
const char kFolderSource[] = "收藏夹文件夹";
// A browser's links that arrive while a dialog or an edit is open wait this long, and again.
constexpr int kRetryMs = 200;

} // namespace

SideBarFavorites::SideBarFavorites(Context context)
    : QObject(context.window), m_context(std::move(context))
{
    m_sourceMenu = new QMenu(QString::fromUtf8(kSourceMenu), m_context.window);
    m_sourceMenu->setObjectName(QStringLiteral("FavoritesSource"));
    connect(m_sourceMenu, &QMenu::aboutToShow, this, &SideBarFavorites::fillSourceMenu);
}

SideBarFavorites::~SideBarFavorites() = default;

// Runs each time the menu is about to show, so the entries follow the profiles and the stored
// choice of that moment.
void SideBarFavorites::fillSourceMenu()
{
    const SideBarServices& services = *m_context.services;
    m_sourceMenu->clear();
    auto* group = new QActionGroup(m_sourceMenu);
    const QString current = browsers::FavoritesSource::read(services.dataFolder);
    const std::vector<browsers::BrowserProfile> profiles =
        browsers::BrowserProfiles::find(services.homeFolder);
    const std::optional<browsers::BrowserProfile> chosen =
        browsers::FavoritesSource::resolve(current, profiles);

    auto add = [&](const QString& caption, const QString& value, bool checked) {
        QAction* action = m_sourceMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setActionGroup(group);
        // The value is captured by copy because the action is triggered long after this function's
        // locals are gone.
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    };
    add(QString::fromUtf8(kFolderSource), QLatin1String(browsers::FavoritesSource::kFolder),
        browsers::FavoritesSource::isFolder(current));
    // When the stored source resolves to no profile, chosen is empty and none of these entries is
    // checked.
    for (const browsers::BrowserProfile& profile : profiles) {
        add(profile.caption(), browsers::FavoritesSource::valueFor(profile, profiles),
            chosen && chosen->folder == profile.folder);
    }
}

void SideBarFavorites::choose(const QString& source)
{
    const SideBarServices& services = *m_context.services;
    const Status written = browsers::FavoritesSource::write(services.dataFolder, source);
    if (!written) {
        services.messageBoxes->showError(m_context.window, errorBoxText(written.message()));
        return;
    }
    // Reached only once the choice is stored, since rebuild() takes the source from the data
    // folder and not from here.
    m_context.refresh();
}

void SideBarFavorites::rebuild()
{
    const SideBarServices& services = *m_context.services;
    if (!m_reading) {
        m_reading = std::make_unique<browsers::BackgroundFavorites>(
            [this](browsers::BackgroundFavorites::Result result) { read(std::move(result)); });
    }
    // Whatever an earlier reading brings is out of date now.
    m_reading->cancel();
    // Also drops a result that has arrived but still waits for a retry; that retry then finds
    // m_read empty and stops.
    m_read.reset();
    const QString source = browsers::FavoritesSource::read(services.dataFolder);
    if (!browsers::FavoritesSource::isFolder(source)) {
        m_folderList.clear();
        m_reading->start(source, services.homeFolder);
        return;
    }
    m_folderList = favorites::CollectFavoritesFolders(services.favoritesFolder);
    replaceCategory([this] { favorites::RebuildFavoritesCategory(*m_context.book, m_folderList); });
}

// Covers both halves of the wait: the reading itself, and a result held back while the window is
// busy.
bool SideBarFavorites::pending() const
{
    return m_read.has_value() || (m_reading && m_reading->reading());
}

void SideBarFavorites::read(browsers::BackgroundFavorites::Result result)
{
    // A missing or unreadable source gives an empty category, as a missing folder does.
    if (!result.warning.isEmpty())
        std::fprintf(stderr, "linkbar: %s\n", result.warning.toLocal8Bit().constData());
    m_read = std::move(result.entries);
    applyWhenFree();
}

void SideBarFavorites::applyWhenFree()
{
    if (!m_read)
        return;
    // A dialog, a message box, the pop-up menu or a drag may hold on to a node until it ends,
    // and an edit in place to the node it edits: the category waits for them.
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* editArea = m_context.editArea;
    // Focus on the edit area itself is no edit; focus on a widget inside it is.
    const bool editing = editArea != nullptr && focus != nullptr && focus != editArea &&
                         editArea->isAncestorOf(focus);
    // The application's own event loop is level 1; a loop run inside it, such as a dialog's
    // exec(), makes it 2 and so counts as busy.
    const bool busy = editing || QApplication::activeModalWidget() != nullptr ||
                      QApplication::activePopupWidget() != nullptr ||
                      QThread::currentThread()->loopLevel() > 1;
    if (busy) {
        QTimer::singleShot(kRetryMs, this, &SideBarFavorites::applyWhenFree);
        return;
    }
    Entries entries = std::move(*m_read);
    m_read.reset();
    replaceCategory([this, &entries] {
        browsers::RebuildFavoritesWithEntries(*m_context.book, std::move(entries));
    });
    if (m_context.rebuiltLater)
        m_context.rebuiltLater();
}

// Applies a waiting result at once, without the busy check of applyWhenFree(), so nothing may
// still hold a node of the old category.
void SideBarFavorites::finish()
{
    if (m_reading)
        m_reading->finish();
    if (!m_read)
        return;
    Entries entries = std::move(*m_read);
    m_read.reset();
    replaceCategory([this, &entries] {
        browsers::RebuildFavoritesWithEntries(*m_context.book, std::move(entries));
    });
}

void SideBarFavorites::replaceCategory(const std::function<void()>& replace)
{
    // Lives until the function returns, so it spans both the undo stack's notice and the
    // replacement.
    std::optional<SideBarRecovery::Quiet> quiet;
    if (m_recovery != nullptr)
        quiet.emplace(*m_recovery);
    // It is looked for only when there are steps to tell.
    if (!m_context.undo->isEmpty())
        m_context.undo->aboutToReplaceFirstCategory(
            favorites::replacedFavoritesCategory(*m_context.book));
    // Must follow the notice above: the undo stack is handed the old category while it is still in
    // the book.
    replace();
}

} // namespace linkbar::ui
