/*
 * Edits a single address in a reused dialog. The line edit carries the value both ways:
 * setAddress() fills it before the showing, and address() reads it after. Accepting leaves the
 * text as edited.
 */
#include "ui/changeurl.h"

#include "ui/SelectAllLineEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace linkbar::ui {

TForm3::TForm3(QWidget* parent) : FixedDialog(QStringLiteral("修改"), 235, 97, parent)
{
    setObjectName(QStringLiteral("Form3"));

    // Created in tab order: the buttons come before the field.
    Label1 = addControl<QLabel>("Label1", 8, 13, 36, 12);
    setLabelText(Label1, QStringLiteral("请修改"));
    Button1 = addControl<QPushButton>("Button1", 120, 64, 48, 25);
    Button1->setText(QStringLiteral("修改"));
    Button1->setDefault(true);
    Button2 = addControl<QPushButton>("Button2", 176, 64, 48, 25);
    Button2->setText(QStringLiteral("取消"));
    setCancelButton(Button2);
    Edit1 = addControl<SelectAllLineEdit>("Edit1", 8, 32, 217, 20);

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

void TForm3::setAddress(const QString& address)
{
    Edit1->setText(address);
}

QString TForm3::address() const
{
    return Edit1->text();
}

void TForm3::showEvent(QShowEvent* event)
{
    // Window-system shows, such as a restore, leave the focus where the user had it.
    if (!event->spontaneous())
        FormShow();
    FixedDialog::showEvent(event);
}

void TForm3::FormShow()
{
    // The field is last in tab order, so it is given the focus explicitly. Its text must not be
    // reset here, since setAddress() has already run.
    Edit1->setFocus();
}

void TForm3::Button1Click()
{
    accept();
}

// Only this button (and Esc, which presses it) empties the field.
void TForm3::Button2Click()
{
    Edit1->clear();
    reject();
}

} // namespace linkbar::ui
