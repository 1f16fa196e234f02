/*
 * Brings browser bookmarks into the address book along two paths. The menu command counts the
 * links of the profiles it finds while a dialog is up, then imports the chosen one from that same
 * reading; a request hands over a path, which is read in the background and ends in importRead.
 * Both paths note the category count before importInto changes the book and hand that count to the
 * undo stack. The added node and the status are then checked separately, so a failed import that
 * still added something is both shown and reported.
 */
#include "ui/SideBarImports.h"

#include "browsers/BrowserImport.h"
#include "browsers/BrowserProfiles.h"
#include "model/UndoStack.h"
#include "ui/BrowserImportDialog.h"
#include "ui/ErrorBoxText.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarServices.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace linkbar::ui {

namespace {

const char kImportCommand[] = "从浏览器导入…";
const char kNoBrowser[] = "没有找到浏览器的书签";
// The leading blank parts the number from the word, because countedCaption joins them directly.
const char kCountSuffix[] = " 个网址";
// The steps as Undo and Redo name them.
const char kImportBrowserStep[] = "从浏览器导入";
const char kImportRequestStep[] = "导入书签";

void warn(const QString& message)
{
    std::fprintf(stderr, "linkbar: %s\n", message.toLocal8Bit().constData());
}

// "Firefox - 默认: 6 个网址", or "Firefox - 默认: -" when the profile could not be read.
QString countedCaption(const QString& caption, const Status& read,
                       const browsers::BrowserImport::Source& source)
{
    // A failed reading shows "-" and not a number, so that it can't be mistaken for a profile with
    // 0 links.
    if (!read) {
        warn(read.message());
        return caption + QStringLiteral(": -");
    }
    // Adds up what each folder in the list holds: two folders with 4 and 2 links give 6.
    int links = 0;
    for (const bookmarks::BookmarkFile::Folder& folder : source.file.folders)
        links += int(folder.links.size());
    return caption + QStringLiteral(": ") + QString::number(links) +
           QString::fromUtf8(kCountSuffix);
}

} // namespace

// The window is the QObject parent, so it deletes this object if it is still alive then. The base
// is initialised before m_context, so the window is read before the context is moved.
SideBarImports::SideBarImports(Context context)
    : QObject(context.window), m_context(std::move(context))
{
}

SideBarImports::~SideBarImports() = default;

QString SideBarImports::commandCaption()
{
    return QString::fromUtf8(kImportCommand);
}

void SideBarImports::importFromBrowser()
{
    const SideBarServices& services = *m_context.services;
    QWidget* window = m_context.window;
    std::vector<browsers::BrowserProfile> profiles =
        browsers::BrowserProfiles::find(services.homeFolder);
    if (profiles.empty()) {
        services.messageBoxes->showNotice(window, QString::fromUtf8(kNoBrowser));
        return;
    }
    // Collected now because the profiles are moved into the reading below.
    QStringList captions;
    for (const browsers::BrowserProfile& profile : profiles)
        captions << profile.caption();
    // Every profile is read to count its links while the dialog shows; the one chosen is imported
    // from that reading. Closing the dialog first drops the reading, which ends before the dialog
    // goes.
    std::vector<browsers::BrowserImport::Source> sources;
    BrowserImportDialog dialog(QStringList(), window);
    const browsers::BackgroundProfiles reading(
        std::move(profiles),
        [&sources, &captions, &dialog](browsers::BackgroundProfiles::Result read) {
            // One index stands for the same profile in captions, statuses and sources; the row
            // chosen in the dialog relies on this order.
            for (size_t i = 0; i < read.sources.size(); ++i) {
                QString& caption = captions[qsizetype(i)];
                caption = countedCaption(caption, read.statuses[i], read.sources[i]);
            }
            sources = std::move(read.sources);
            dialog.showProfiles(captions);
        },
        m_context.readProfile);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = dialog.chosenRow();
    // The sources stay empty until the reading has delivered, so the row is checked against them
    // and not against the captions, which are filled from the start.
    if (row < 0 || row >= int(sources.size()))
        return;
    AddressBook& book = *m_context.book;
    // Must be taken before importInto: with 5 categories in the book, the undo stack is told 5.
    const int first = book.categoryCount();
    const browsers::BrowserImport::Result result =
        browsers::BrowserImport::importInto(book, std::move(sources[size_t(row)]));
    m_context.undo->appended(nullptr, first, QString::fromUtf8(kImportBrowserStep));
    showImported(result.added);
    services.messageBoxes->showNotice(
        window, browsers::BrowserImport::summary(result.imported, result.skipped));
}

void SideBarImports::importForRequest(const QString& path,
                                      const std::function<void(const QByteArray&)>& answer)
{
    if (!m_requested)
        m_requested = std::make_unique<browsers::BackgroundImport>();
    // The lambda holds its own copy of `answer`, since the caller's may be gone when the reading
    // ends.
    const bool started =
        m_requested->start(path, [this, answer](browsers::BackgroundImport::Result read) {
            importRead(std::move(read), answer);
        });
    if (!started)
        answer(QByteArrayLiteral("failed the side bar is busy with other imports; try again "
                                 "later"));
}

void SideBarImports::finish()
{
    if (m_requested)
        m_requested->finish();
}

void SideBarImports::importRead(browsers::BackgroundImport::Result read,
                                const std::function<void(const QByteArray&)>& answer)
{
    // A failed reading leaves before the book is touched: no undo step is made and no box shows.
    if (!read.status) {
        answer(QByteArrayLiteral("failed ") + read.status.message().toUtf8());
        return;
    }
    AddressBook& book = *m_context.book;
    const int first = book.categoryCount();
    const browsers::BrowserImport::Result result =
        browsers::BrowserImport::importInto(book, std::move(read.source));
    m_context.undo->appended(nullptr, first, QString::fromUtf8(kImportRequestStep));
    // The start that asked has its answer before a box waits for the user.
    if (!result.added.status) {
        answer(QByteArrayLiteral("failed ") + result.added.status.message().toUtf8());
    } else {
        // With 6 links imported and 2 skipped the answer is "imported 6 2".
        answer(QByteArrayLiteral("imported ") + QByteArray::number(result.imported) + ' ' +
               QByteArray::number(result.skipped));
    }
    // The box waits for the user in an event loop of its own: it shows once this has returned.
    if (result.added.node != nullptr)
        m_context.showNode(result.added.node);
    if (!result.added.status) {
        const QString message = result.added.status.message();
        // The message is copied because `result` is gone when the timer fires. With `this` as the
        // context, the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this, message] { showError(message); });
    }
}

void SideBarImports::showImported(const AddressBook::AddResult& added)
{
    if (added.node != nullptr)
        m_context.showNode(added.node);
    if (!added.status)
        showError(added.status.message());
}

void SideBarImports::showError(const QString& message)
{
    m_context.services->messageBoxes->showError(m_context.window, errorBoxText(message));
}

} // namespace linkbar::ui
