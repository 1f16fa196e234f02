/*
 * Collects a name and an address in one reused dialog whose two radio buttons switch the labels
 * and the address prefix. The checked radio button is the only record of the mode: FormShow()
 * reads it at each showing to rebuild the address field. Results stay in the two line edits after
 * closing, so name() and address() work once exec() has returned.
 */
#include "ui/add.h"

#include "ui/SelectAllLineEdit.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <iterator>

namespace linkbar::ui {

namespace {
const char kWebPrefix[] = "http://";
const char kMailPrefix[] = "mailto:";
} // namespace

TForm2::TForm2(QWidget* parent) : FixedDialog(QStringLiteral("添加"), 240, 125, parent)
{
    setObjectName(QStringLiteral("Form2"));

    // Created in tab order.
    Label1 = addControl<QLabel>("Label1", 14, 10, 36, 12);
    setLabelText(Label1, QStringLiteral("网站名"));
    Edit1 = addControl<SelectAllLineEdit>("Edit1", 14, 22, 211, 20);
    Label2 = addControl<QLabel>("Label2", 14, 52, 24, 12);
    setLabelText(Label2, QStringLiteral("网址"));
    Edit2 = addControl<SelectAllLineEdit>("Edit2", 14, 64, 211, 20);
    Edit2->setText(QString::fromLatin1(kWebPrefix));
    Button1 = addControl<QPushButton>("Button1", 123, 91, 46, 25);
    Button1->setText(QStringLiteral("添加"));
    Button1->setDefault(true);
    UrlRB = addControl<QRadioButton>("UrlRB", 16, 96, 57, 17);
    UrlRB->setText(QStringLiteral("网址"));
    // Checked before the toggled signals are connected, so UrlRBClick() does not run here; the
    // labels and prefix above already match this mode.
    UrlRB->setChecked(true);
    EmailRB = addControl<QRadioButton>("EmailRB", 64, 96, 57, 17);
    EmailRB->setText(QStringLiteral("Email"));
    Button2 = addControl<QPushButton>("Button2", 179, 91, 46, 25);
    Button2->setText(QStringLiteral("取消"));
    setCancelButton(Button2);

    auto* mode = new QButtonGroup(this);
    mode->addButton(UrlRB);
    mode->addButton(EmailRB);

    // The mode changes only when a button becomes checked, not on every click.
    connect(UrlRB, &QRadioButton::toggled, this, [this](bool checked) {
        // One switch toggles both buttons, one off and one on; the test lets just the newly
        // checked one act.
        if (checked)
            UrlRBClick();
    });
    connect(EmailRB, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            EmailRBClick();
    });
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
}

QString TForm2::name() const
{
    return Edit1->text();
}

QString TForm2::address() const
{
    return Edit2->text();
}

void TForm2::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; resetting then would wipe what the user has typed.
    if (!event->spontaneous())
        FormShow();
    FixedDialog::showEvent(event);
}

bool TForm2::focusNextPrevChild(bool next)
{
    QWidget* const order[] = {Edit1, Edit2, Button1, UrlRB, EmailRB, Button2};
    const int count = int(std::size(order));
    int at = 0;
    while (at < count && order[at] != focusWidget())
        ++at;
    // The focus is on none of the six controls, so the base class decides.
    if (at == count)
        return FixedDialog::focusNextPrevChild(next);

    for (int step = 1; step < count; ++step) {
        // Adding count - step walks backwards without a negative index: from Edit1 (0), step 1
        // gives (0 + 5) % 6 = 5, Button2. Forwards from Button1 (2) in e-mail mode, index 3
        // (UrlRB) is skipped as unchecked and 4 (EmailRB) gets the focus.
        QWidget* candidate = order[(at + (next ? step : count - step)) % count];
        const auto* radio = qobject_cast<QRadioButton*>(candidate);
        if ((radio && !radio->isChecked()) || !candidate->isEnabled() || !candidate->isVisible())
            continue;
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void TForm2::FormShow()
{
    Edit1->clear();
    // The labels need no reset here, as they change only together with the mode.
    Edit2->setText(QString::fromLatin1(UrlRB->isChecked() ? kWebPrefix : kMailPrefix));
    Edit1->setFocus();
}

void TForm2::UrlRBClick()
{
    setLabelText(Label1, QStringLiteral("网站名"));
    setLabelText(Label2, QStringLiteral("网址"));
    // Replaces the whole field, so an address already typed is lost on a mode switch, while the
    // name in Edit1 stays.
    Edit2->setText(QString::fromLatin1(kWebPrefix));
}

void TForm2::EmailRBClick()
{
    setLabelText(Label1, QStringLiteral("姓名"));
    setLabelText(Label2, QStringLiteral("Email"));
    Edit2->setText(QString::fromLatin1(kMailPrefix));
}

void TForm2::Button1Click()
{
    accept();
}

// Only this button (and Esc, which presses it) empties the name; any other way of closing
// keeps both fields.
void TForm2::Button2Click()
{
    Edit1->clear();
    reject();
}

} // namespace linkbar::ui
