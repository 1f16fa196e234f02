#include "ui/setup.h"

#include "platform/HelpViewer.h"
#include "platform/ProgramFolder.h"
#include "storage/Backup.h"
#include "ui/AppIcon.h"
#include "ui/MessageBoxes.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace linkbar::ui {

TForm4::TForm4(const SideBarServices& services, QWidget* parent)
    : FixedDialog(QStringLiteral("帮助与关于"), 284, 185, parent), m_services(services)
{
    setObjectName(QStringLiteral("Form4"));

    Image1 = addControl<QLabel>("Image1", 20, 22, 41, 41);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(programIcon());
    Label1 = addControl<QLabel>("Label1", 76, 12, 132, 12);
    setLabelText(Label1, QStringLiteral("软件名称：Orvane网址邮件收藏"));
    Label2 = addControl<QLabel>("Label2", 76, 33, 60, 12);
    setLabelText(Label2, QStringLiteral("版本：2.01"));
    Label3 = addControl<QLabel>("Label3", 76, 56, 72, 12);
    setLabelText(Label3, QStringLiteral("设计：Orvane"));
    Label4 = addControl<QLabel>("Label4", 76, 77, 72, 12);
    Label5 = addControl<QLabel>("Label5", 76, 100, 150, 12);
    setLabelText(Label5, QStringLiteral("Email:linkbar@example.org"));
    Label6 = addControl<QLabel>("Label6", 76, 122, 156, 12);
    setLabelText(Label6, QStringLiteral("主页：https://linkbar.example.org"));

    // Created in tab order.
    Button1 = addControl<QPushButton>("Button1", 200, 152, 59, 25);
    Button1->setText(QStringLiteral("关闭"));
    Button2 = addControl<QPushButton>("Button2", 24, 152, 57, 25);
    Button2->setText(QStringLiteral("备份"));
    Button3 = addControl<QPushButton>("Button3", 111, 152, 59, 25);
    Button3->setText(QStringLiteral("帮助"));
    // "关闭" and "帮助" both cancel; "关闭" comes first and so is the one Esc presses.
    setCancelButton(Button1);
    m_lastFocus = Button1;

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
}

void TForm4::done(int result)
{
    if (QWidget* focus = focusWidget())
        m_lastFocus = focus;
    FixedDialog::done(result);
}

void TForm4::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        m_lastFocus->setFocus();
    FixedDialog::showEvent(event);
}

void TForm4::Button1Click()
{
    accept();
}

void TForm4::Button2Click()
{
    const Status backup = storage::CopyDataFilesToBackup(m_services.dataFolder);
    if (m_services.messageBoxes)
        m_services.messageBoxes->showNotice(this, backup.ok() ? QStringLiteral("备份成功.")
                                                              : QStringLiteral("备份错误."));
}

// The help file is named by its full path, so the current directory does not matter. A
// "Help.chm" brought beside the data opens at its introduction where the desktop has a viewer
// for it; otherwise the bundled introduction opens in the browser. With neither, nothing
// happens and the program says nothing.
void TForm4::Button3Click()
{
    platform::HelpViewer* viewer = m_services.helpViewer;
    if (!viewer)
        return;
    const QString helpFile = platform::inFolder(m_services.dataFolder, QStringLiteral("Help.chm"));
    if (QFileInfo(helpFile).isFile() && viewer->canShowHelpFiles()) {
        viewer->showTopic(helpFile, QStringLiteral("简介.htm"));
        return;
    }
    if (m_services.helpFolder.isEmpty())
        return;
    const QString page = platform::inFolder(m_services.helpFolder, QStringLiteral("简介.htm"));
    if (QFileInfo(page).isFile())
        viewer->showPage(page);
}

} // namespace linkbar::ui
