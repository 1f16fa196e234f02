/*
 * Builds a fixed-size profile list with an import and a cancel button, and turns clicks into
 * accepting or rejecting the dialog. The constructor and later refills share one method, so the
 * selection and the import button's state stay in step with the list.
 */
#include "ui/BrowserImportDialog.h"

#include <QListWidget>
#include <QPushButton>

namespace linkbar::ui {

namespace {

const char kCaption[] = "从浏览器导入";
const char kImport[] = "导入";
const char kCancel[] = "取消";

constexpr int kWidth = 360;
constexpr int kHeight = 200;

} // namespace

BrowserImportDialog::BrowserImportDialog(const QStringList& profiles, QWidget* parent)
    : FixedDialog(QString::fromUtf8(kCaption), kWidth, kHeight, parent)
{
    setObjectName(QStringLiteral("BrowserImportDialog"));
    // The list ends at y = 8 + 151 = 159 and the buttons start at 167, which leaves an 8-pixel gap
    // like the outer margins.
    m_list = addControl<QListWidget>("ProfileList", 8, 8, kWidth - 16, kHeight - 49);
    m_import = addControl<QPushButton>("ImportButton", kWidth - 120, kHeight - 33, 52, 25);
    m_import->setText(QString::fromUtf8(kImport));
    m_import->setDefault(true);
    m_cancel = addControl<QPushButton>("CancelButton", kWidth - 60, kHeight - 33, 52, 25);
    m_cancel->setText(QString::fromUtf8(kCancel));
    setCancelButton(m_cancel);
    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    // Comes last because it uses both the list and the import button.
    showProfiles(profiles);
}

void BrowserImportDialog::showProfiles(const QStringList& profiles)
{
    m_list->clear();
    m_list->addItems(profiles);
    // Row -1 means no selection, so chosenRow() gives -1 for an empty list.
    m_list->setCurrentRow(profiles.isEmpty() ? -1 : 0);
    m_import->setEnabled(!profiles.isEmpty());
}

int BrowserImportDialog::chosenRow() const
{
    return m_list->currentRow();
}

} // namespace linkbar::ui
