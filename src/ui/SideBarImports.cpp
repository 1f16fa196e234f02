#include "ui/SideBarImports.h"

#include "browsers/BrowserImport.h"
#include "browsers/BrowserProfiles.h"
#include "model/UndoStack.h"
#include "ui/BrowserImportDialog.h"
#include "ui/ErrorBoxText.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarServices.h"

#include <QProgressDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace linkbar::ui {

namespace {

const char kImportCommand[] = "从浏览器导入…";
const char kNoBrowser[] = "没有找到浏览器的书签";
const char kCountSuffix[] = " 个网址";
// The steps as Undo and Redo name them.
const char kImportBrowserStep[] = "从浏览器导入";
const char kImportRequestStep[] = "导入书签";
// Reading the profiles shows its progress when it takes longer than this.
constexpr int kProgressAfterMs = 400;

QString profileCaption(const browsers::BrowserProfile& profile)
{
    return profile.browserName + QStringLiteral(" - ") + profile.name;
}

void warn(const QString& message)
{
    std::fprintf(stderr, "linkbar: %s\n", message.toLocal8Bit().constData());
}

} // namespace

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
    const std::vector<browsers::BrowserProfile> profiles =
        browsers::BrowserProfiles::find(services.homeFolder);
    if (profiles.empty()) {
        services.messageBoxes->showNotice(window, QString::fromUtf8(kNoBrowser));
        return;
    }
    // Every profile is read to count its links; the one chosen is imported from that reading.
    std::vector<browsers::BrowserImport::Source> sources(profiles.size());
    QStringList captions;
    {
        QProgressDialog progress(QString::fromUtf8(kImportCommand), QString(), 0,
                                 int(profiles.size()), window);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(kProgressAfterMs);
        for (size_t i = 0; i < profiles.size(); ++i) {
            progress.setValue(int(i));
            QString caption = profileCaption(profiles[i]);
            const Status read = browsers::BrowserImport::read(profiles[i], sources[i]);
            if (read) {
                int links = 0;
                for (const bookmarks::BookmarkFile::Folder& folder : sources[i].file.folders)
                    links += int(folder.links.size());
                caption +=
                    QStringLiteral(": ") + QString::number(links) + QString::fromUtf8(kCountSuffix);
            } else {
                warn(read.message());
                caption += QStringLiteral(": -");
            }
            captions << caption;
        }
        progress.setValue(int(profiles.size()));
    }
    BrowserImportDialog dialog(captions, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = dialog.chosenRow();
    if (row < 0 || row >= int(sources.size()))
        return;
    AddressBook& book = *m_context.book;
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
        answer(QByteArrayLiteral("imported ") + QByteArray::number(result.imported) + ' ' +
               QByteArray::number(result.skipped));
    }
    // The box waits for the user in an event loop of its own: it shows once this has returned.
    if (result.added.node != nullptr)
        m_context.showNode(result.added.node);
    if (!result.added.status) {
        const QString message = result.added.status.message();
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
