#pragma once

#include "ui/FixedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace linkbar::ui {

// "添加": the name and address of a new entry. Created once and reused; the web or e-mail mode
// stays from one showing to the next. The caller shows it with exec() and then reads name()
// and address(): an empty name means "add nothing".
class TForm2 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QString name() const;
    QString address() const;

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QRadioButton* UrlRB;
    QRadioButton* EmailRB;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    // Only the checked one of the two radio buttons is a tab stop.
    bool focusNextPrevChild(bool next) override;

private:
    void FormShow();
    void UrlRBClick();
    void EmailRBClick();
    void Button1Click();
    void Button2Click();
};

} // namespace linkbar::ui
