#pragma once

#include "ui/FixedDialog.h"

#include <QStringList>

class QListWidget;
class QPushButton;

namespace linkbar::ui {

// "从浏览器导入": the browser profiles found, each with the number of its links; the user picks
// one and presses "导入". The list may come after the dialog shows: until it holds a profile,
// there is nothing to import.
class BrowserImportDialog : public FixedDialog
{
    Q_OBJECT
public:
    // One line per profile, in the order given.
    BrowserImportDialog(const QStringList& profiles, QWidget* parent);

    // Shows these lines in place of the list's, the first one chosen.
    void showProfiles(const QStringList& profiles);

    // The row chosen, or -1.
    int chosenRow() const;

    QListWidget* list() const { return m_list; }
    QPushButton* importButton() const { return m_import; }

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace linkbar::ui
