#pragma once

#include "ui/FixedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace linkbar::ui {

// "修改": edits an entry's address. The caller puts the address in with setAddress(), shows the
// dialog with exec() and reads address() afterwards: an empty text means "change nothing".
class TForm3 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    void setAddress(const QString& address);
    QString address() const;

    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* Edit1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();
};

} // namespace linkbar::ui
