#pragma once

#include "browsers/BackgroundImport.h"
#include "browsers/BackgroundProfiles.h"
#include "model/AddressBook.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace linkbar {
class UndoStack;
}

namespace linkbar::ui {

struct SideBarServices;

// Browsers' bookmarks imported into the user's own categories: the "从浏览器导入…" command, which
// counts every profile's links while its dialog shows and imports the one the user picks, and the
// imports later starts ask for. Both read in the background. Each import is one undo step.
class SideBarImports : public QObject
{
public:
    struct Context
    {
        const SideBarServices* services = nullptr; // the home folder and the message boxes
        AddressBook* book = nullptr;
        UndoStack* undo = nullptr;
        QWidget* window = nullptr; // the dialogs' and boxes' parent
        // Selects a node the user has just added and scrolls it into sight.
        std::function<void(Node*)> showNode;
        // How the dialog reads a profile; empty for BrowserImport::read. Tests put a slow one
        // here.
        browsers::BackgroundProfiles::Reader readProfile;
    };

    explicit SideBarImports(Context context);
    ~SideBarImports() override;
    SideBarImports(const SideBarImports&) = delete;
    SideBarImports& operator=(const SideBarImports&) = delete;

    // The "从浏览器导入…" command, and its caption.
    void importFromBrowser();
    static QString commandCaption();
    // Imports the browser profile or bookmark file at `path` without a question, as a later
    // start asks. The file is read in the background and put into the book when it has been
    // read; `answer` then receives "imported N M" (imported, skipped as duplicates) or "failed "
    // and the reason, before any box shows why an import failed.
    void importForRequest(const QString& path,
                          const std::function<void(const QByteArray&)>& answer);
    // Before a save: the readings still running are waited for and put into the book.
    void finish();

private:
    // Shows what an import added (the last category it added, selected), or why it failed.
    void showImported(const AddressBook::AddResult& added);
    void showError(const QString& message);
    void importRead(browsers::BackgroundImport::Result read,
                    const std::function<void(const QByteArray&)>& answer);

    Context m_context;
    std::unique_ptr<browsers::BackgroundImport> m_requested;
};

} // namespace linkbar::ui
