// Browsers' bookmarks in the side bar: the source of the Favorites category, chosen in the menu
// and kept in linkbar.ini, and the import of a browser profile into the user's own categories.
#include "ui/Unit1.h"

#include "browsers/BrowserBookmarks.h"
#include "browsers/BrowserFavorites.h"
#include "browsers/BrowserImport.h"
#include "browsers/BrowserProfiles.h"
#include "browsers/FavoritesSource.h"
#include "ui/BrowserImportDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarRecovery.h"
#include "ui/TreeModel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

namespace linkbar::ui {

namespace {

// Favorites entries come from a background reading that rebuildFavoritesFromBrowser starts. Its
// result is parked in m_readFavorites until applyBrowserFavorites finds the side bar idle and
// rebuilds the category, or finishBrowserFavorites does so without waiting. Imports take two
// routes to the same BrowserImport::importInto: the menu command reads the profiles while the user
// waits, and a request by path reads through BackgroundImport and reports through a callback. Both
// note the category count before importing, so that the undo step can tell where the new
// categories begin.
const char kSourceMenu[] = "收藏夹来源";
const char kFolderSource[] = "收藏夹文件夹";
const char kImportCommand[] = "从浏览器导入…";
const char kNoBrowser[] = "没有找到浏览器的书签";
const char kCountSuffix[] = " 个网址";
// The steps as Undo and Redo name them.
const char kImportBrowserStep[] = "从浏览器导入";
const char kImportRequestStep[] = "导入书签";
// Reading the profiles shows its progress when it takes longer than this.
constexpr int kProgressAfterMs = 400;
// A browser's links that arrive while a dialog or an edit is open wait this long, and again.
constexpr int kFavoritesRetryMs = 200;

QString profileCaption(const browsers::BrowserProfile& profile)
{
    return profile.browserName + QStringLiteral(" - ") + profile.name;
}

// For failures that must not interrupt the user: the message goes to stderr and no box opens.
void warn(const QString& message)
{
    std::fprintf(stderr, "linkbar: %s\n", message.toLocal8Bit().constData());
}

} // namespace

// Both items are inserted before N11, so the submenu comes first and the import command sits
// between it and N11. The submenu starts empty and is filled each time it is about to open.
void Tlinkbarfrm::createBrowserMenu()
{
    m_sourceMenu = new QMenu(QString::fromUtf8(kSourceMenu), this);
    m_sourceMenu->setObjectName(QStringLiteral("FavoritesSource"));
    connect(m_sourceMenu, &QMenu::aboutToShow, this, &Tlinkbarfrm::fillSourceMenu);
    PopupMenu1->insertMenu(N11, m_sourceMenu);
    m_importCommand = new QAction(QString::fromUtf8(kImportCommand), this);
    m_importCommand->setObjectName(QStringLiteral("BrowserImport"));
    connect(m_importCommand, &QAction::triggered, this, &Tlinkbarfrm::importFromBrowser);
    PopupMenu1->insertAction(N11, m_importCommand);
}

// Profiles are looked up afresh on each opening, so the list follows browsers added or removed
// during the run. If the stored source is neither the folder nor a profile that resolves, no item
// is checked.
void Tlinkbarfrm::fillSourceMenu()
{
    m_sourceMenu->clear();
    auto* group = new QActionGroup(m_sourceMenu);
    const QString current = browsers::FavoritesSource::read(m_services.dataFolder);
    const std::vector<browsers::BrowserProfile> profiles =
        browsers::BrowserProfiles::find(m_services.homeFolder);
    const std::optional<browsers::BrowserProfile> chosen =
        browsers::FavoritesSource::resolve(current, profiles);

    auto add = [&](const QString& caption, const QString& value, bool checked) {
        QAction* action = m_sourceMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setActionGroup(group);
        // The value is captured by copy because the callback runs long after this function's
        // locals are gone.
        connect(action, &QAction::triggered, this, [this, value] { chooseFavoritesSource(value); });
    };
    add(QString::fromUtf8(kFolderSource), QLatin1String(browsers::FavoritesSource::kFolder),
        browsers::FavoritesSource::isFolder(current));
    for (const browsers::BrowserProfile& profile : profiles) {
        // Profiles are matched by folder, so two with the same caption are still told apart.
        add(profileCaption(profile), browsers::FavoritesSource::valueFor(profile, profiles),
            chosen && chosen->folder == profile.folder);
    }
}

// The source must be stored before the show step runs, since rebuildFavoritesFromBrowser reads it
// back from the data folder. If the write fails, the error is shown and the category is left as it
// was.
void Tlinkbarfrm::chooseFavoritesSource(const QString& source)
{
    const Status written = browsers::FavoritesSource::write(m_services.dataFolder, source);
    if (!written) {
        showException(written.message());
        return;
    }
    FormShow();
}

// Answers true when a browser is the source and a reading has been started, false when the source
// is the folder and the caller has to fill the category itself. The cancel comes before that test,
// so switching back to the folder also drops a browser reading under way.
bool Tlinkbarfrm::rebuildFavoritesFromBrowser()
{
    if (!m_browserFavorites) {
        m_browserFavorites = std::make_unique<browsers::BackgroundFavorites>(
            [this](browsers::BackgroundFavorites::Result result) {
                browserFavoritesRead(std::move(result));
            });
    }
    // Whatever an earlier reading brings is out of date now.
    m_browserFavorites->cancel();
    // Entries may still be parked for a retry; once they are cleared, the pending timer finds
    // nothing and returns.
    m_readFavorites.reset();
    const QString source = browsers::FavoritesSource::read(m_services.dataFolder);
    if (browsers::FavoritesSource::isFolder(source))
        return false;
    FolderList.clear();
    m_browserFavorites->start(source, m_services.homeFolder);
    return true;
}

void Tlinkbarfrm::browserFavoritesRead(browsers::BackgroundFavorites::Result result)
{
    // A missing or unreadable source gives an empty category, as a missing folder does.
    if (!result.warning.isEmpty())
        warn(result.warning);
    m_readFavorites = std::move(result.entries);
    applyBrowserFavorites();
}

// Called when a reading ends and again by its own timer, so it must cope with having nothing to
// apply.
void Tlinkbarfrm::applyBrowserFavorites()
{
    if (!m_readFavorites)
        return;
    // A dialog, a message box, the pop-up menu or a drag may hold on to a node until it ends,
    // and an edit in place to the node it edits: the category waits for them.
    const QWidget* focus = QApplication::focusWidget();
    // An in-place editor is a child of the viewport. The viewport itself is ruled out, so plain
    // keyboard focus in the tree does not count as editing.
    const bool editing = focus != nullptr && focus != TreeView1->viewport() &&
                         TreeView1->viewport()->isAncestorOf(focus);
    // The main event loop alone is level 1; a higher level means a nested loop is running, with
    // callers below it that may hold node pointers.
    const bool busy = editing || QApplication::activeModalWidget() != nullptr ||
                      QApplication::activePopupWidget() != nullptr ||
                      QThread::currentThread()->loopLevel() > 1;
    if (busy) {
        QTimer::singleShot(kFavoritesRetryMs, this, &Tlinkbarfrm::applyBrowserFavorites);
        return;
    }
    std::vector<std::pair<QByteArray, QByteArray>> entries = std::move(*m_readFavorites);
    // Moving out of an optional leaves it engaged, so it is reset explicitly; otherwise a later
    // call would rebuild the category from emptied entries.
    m_readFavorites.reset();
    const SideBarRecovery::Quiet quiet(*m_recovery);
    favoritesRebuilding();
    browsers::RebuildFavoritesWithEntries(m_book, std::move(entries));
    if (Node* node = selectedNode())
        TreeView1->collapse(m_model->indexOf(node));
}

// Applies parked entries at once, with no test for open dialogs or edits. A retry timer still
// pending afterwards finds m_readFavorites empty and does nothing.
void Tlinkbarfrm::finishBrowserFavorites()
{
    if (m_requestedImports)
        m_requestedImports->finish();
    if (m_browserFavorites)
        m_browserFavorites->finish();
    if (!m_readFavorites)
        return;
    const SideBarRecovery::Quiet quiet(*m_recovery);
    favoritesRebuilding();
    browsers::RebuildFavoritesWithEntries(m_book, std::move(*m_readFavorites));
    m_readFavorites.reset();
}

void Tlinkbarfrm::importFromBrowser()
{
    const std::vector<browsers::BrowserProfile> profiles =
        browsers::BrowserProfiles::find(m_services.homeFolder);
    if (profiles.empty()) {
        m_services.messageBoxes->showNotice(this, QString::fromUtf8(kNoBrowser));
        return;
    }
    // Every profile is read to count its links; the one chosen is imported from that reading.
    std::vector<browsers::BrowserImport::Source> sources(profiles.size());
    QStringList captions;
    {
        // The empty button text leaves the dialog without a Cancel button, so the loop always
        // covers every profile. The enclosing block destroys the dialog before the import dialog
        // opens.
        QProgressDialog progress(QString::fromUtf8(kImportCommand), QString(), 0,
                                 int(profiles.size()), this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(kProgressAfterMs);
        for (size_t i = 0; i < profiles.size(); ++i) {
            progress.setValue(int(i));
            QString caption = profileCaption(profiles[i]);
            const Status read = browsers::BrowserImport::read(profiles[i], sources[i]);
            if (read) {
                int links = 0;
                // Links are summed over the folders: two folders with 3 and 4 links add ": 7 个网址"
                // to the caption.
                for (const bookmarks::BookmarkFile::Folder& folder : sources[i].file.folders)
                    links += int(folder.links.size());
                caption +=
                    QStringLiteral(": ") + QString::number(links) + QString::fromUtf8(kCountSuffix);
            } else {
                // An unreadable profile keeps its row, marked "-", so that row numbers in the
                // dialog still match the indexes in `sources`.
                warn(read.message());
                caption += QStringLiteral(": -");
            }
            captions << caption;
        }
        progress.setValue(int(profiles.size()));
    }
    BrowserImportDialog dialog(captions, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = dialog.chosenRow();
    if (row < 0 || row >= int(sources.size()))
        return;
    // Must be taken before the import: with 5 categories in the book it is 5, the zero-based index
    // of the first one appended.
    const int first = m_book.categoryCount();
    const browsers::BrowserImport::Result result =
        browsers::BrowserImport::importInto(m_book, std::move(sources[size_t(row)]));
    m_undo.appended(nullptr, first, QString::fromUtf8(kImportBrowserStep));
    showImported(result.added);
    m_services.messageBoxes->showNotice(
        this, browsers::BrowserImport::summary(result.imported, result.skipped));
}

// Node and status are tested separately, because an import that failed partway may still have
// added something: that is selected first, then the error is shown.
void Tlinkbarfrm::showImported(const AddressBook::AddResult& added)
{
    if (added.node != nullptr) {
        selectNode(added.node);
        TreeView1->scrollTo(m_model->indexOf(added.node));
    }
    if (!added.status)
        showException(added.status.message());
}

// `answer` is called once per request: here when the import cannot be started, otherwise from
// importRead. The lambda copies it, since the caller's reference may not outlive this call.
void Tlinkbarfrm::importForRequest(const QString& path,
                                   const std::function<void(const QByteArray&)>& answer)
{
    if (!m_requestedImports)
        m_requestedImports = std::make_unique<browsers::BackgroundImport>();
    const bool started =
        m_requestedImports->start(path, [this, answer](browsers::BackgroundImport::Result read) {
            importRead(std::move(read), answer);
        });
    if (!started)
        answer(QByteArrayLiteral("failed the side bar is busy with other imports; try again "
                                 "later"));
}

void Tlinkbarfrm::importRead(browsers::BackgroundImport::Result read,
                             const std::function<void(const QByteArray&)>& answer)
{
    // Nothing has been added to the book yet, so no undo step is recorded.
    if (!read.status) {
        answer(QByteArrayLiteral("failed ") + read.status.message().toUtf8());
        return;
    }
    const int first = m_book.categoryCount();
    const browsers::BrowserImport::Result result =
        browsers::BrowserImport::importInto(m_book, std::move(read.source));
    m_undo.appended(nullptr, first, QString::fromUtf8(kImportRequestStep));
    // The start that asked has its answer before a box waits for the user.
    if (!result.added.status) {
        answer(QByteArrayLiteral("failed ") + result.added.status.message().toUtf8());
    } else {
        // With 12 links imported and 3 skipped the answer reads "imported 12 3".
        answer(QByteArrayLiteral("imported ") + QByteArray::number(result.imported) + ' ' +
               QByteArray::number(result.skipped));
    }
    if (result.added.node != nullptr) {
        selectNode(result.added.node);
        TreeView1->scrollTo(m_model->indexOf(result.added.node));
    }
    // The box waits for the user in an event loop of its own: it shows once this has returned.
    if (!result.added.status) {
        const QString message = result.added.status.message();
        // The message is copied into the lambda because `result` is gone by the time it runs. With
        // `this` as context, the call is dropped if the side bar is destroyed first.
        QTimer::singleShot(0, this, [this, message] { showException(message); });
    }
}

} // namespace linkbar::ui
