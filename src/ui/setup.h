#pragma once

#include "ui/FixedDialog.h"
#include "ui/SideBarServices.h"

class QLabel;
class QPushButton;

namespace linkbar::ui {

// "帮助与关于": the program's name, version and contact, with buttons to back up the data
// files, open the help file and close. Created once and reused.
class TForm4 : public FixedDialog
{
    Q_OBJECT
public:
    // Uses the program folder, the help folder, the help viewer and the message boxes of
    // `services`.
    explicit TForm4(const SideBarServices& services, QWidget* parent = nullptr);

    void done(int result) override;

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();

    SideBarServices m_services;
    // The button that had the focus when the dialog was last closed gets it back.
    QWidget* m_lastFocus = nullptr;
};

} // namespace linkbar::ui
