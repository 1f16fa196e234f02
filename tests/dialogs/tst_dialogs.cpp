/*
 * Drives the three dialogs TForm2, TForm3 and TForm4 with simulated mouse clicks and key presses,
 * and checks their layout, focus order, closing behaviour and the text they leave in their fields.
 * A test builds its dialog directly or through makeDialog, opens it with runModal, and has perform
 * play the steps while the modal loop is running. Outcomes are read from the dialog object during
 * or after the showing. For TForm4 they come from the recording help viewer and message boxes in
 * AboutFixture, which must outlive the dialog. Most behaviour is listed as rows in the _data
 * slots, so a new case is usually one more row.
 */
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/RecordingHelpViewer.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/AppIcon.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarServices.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace linkbar;
using testsupport::kAddressFile;
using testsupport::kTreeFile;

namespace {

// Every Help and About dialog of these tests uses one fixture folder with both data files and
// a help file.
struct AboutFixture
{
    // The services receive pointers to this object's own members, so the fixture must stay where
    // it was built. The tests declare it before the dialog, which makes the dialog go first at the
    // end of the scope.
    AboutFixture()
    {
        for (const QString& name : {kTreeFile, kAddressFile, QStringLiteral("Help.chm")})
            testsupport::writeFile(folder.filePath(name), "A\r\n");
        services.dataFolder = folder.path();
        services.helpViewer = &help;
        services.messageBoxes = &boxes;
    }
    // Removed from disk with the fixture, so files that a test deletes or adds here cannot reach
    // the next row.
    QTemporaryDir folder;
    testsupport::RecordingHelpViewer help;
    testsupport::ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
};

// The Modify dialog is always handed this address before it is shown, as the side bar does.
const QString kAddress = QStringLiteral("http://www.example.cn/");

// Any name other than "Form2" and "Form3" yields a TForm4, which is why layout() also compares the
// object name. The default services leave TForm4 without help viewer or message boxes, enough for
// tests that just look at it or move the focus.
std::unique_ptr<QDialog> makeDialog(const QString& name, const ui::SideBarServices& services = {})
{
    if (name == QLatin1String("Form2"))
        return std::make_unique<ui::TForm2>();
    if (name == QLatin1String("Form3")) {
        auto form = std::make_unique<ui::TForm3>();
        form->Edit1->setText(kAddress);
        return form;
    }
    return std::make_unique<ui::TForm4>(services);
}

// Searches nested children too and answers null for an unknown name, so callers check the result
// before use.
QWidget* control(QDialog& dialog, const QString& name)
{
    return dialog.findChild<QWidget*>(name);
}

// Does what the user does, one step at a time: "click:Name" clicks a control, "type:text"
// types ASCII text, "close" closes the window as the window manager would, and anything else
// is a key sequence ("Tab", "Shift+Esc") pressed where the keyboard focus is.
void perform(QDialog& dialog, const QStringList& steps)
{
    for (const QString& step : steps) {
        // Once a step has closed the dialog the remaining steps are dropped without an error.
        // Whether it closed at the right moment has to be checked through the result of runModal.
        if (!dialog.isVisible())
            return;
        // Read again for every step, because the step before may have moved the focus.
        QWidget* focus = QApplication::focusWidget();
        if (step.startsWith(QLatin1String("click:"))) {
            // Cuts off the six characters of "click:", so "click:Edit2" looks up "Edit2".
            QWidget* target = control(dialog, step.mid(6));
            // Aborts the whole test program, so a misspelt name in a data row cannot pass as a
            // click that had no effect.
            if (target == nullptr)
                qFatal("the step %s names no control of %s", qPrintable(step),
                       qPrintable(dialog.objectName()));
            // Six pixels from the left edge at half height, where a radio button has its
            // indicator; without a point the click would go to the centre of the widget. For the
            // 17 pixel high UrlRB this is the point (6, 8).
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
        } else if (step.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(focus, step.mid(5));
        } else if (step == QLatin1String("close")) {
            // Goes through the close event and presses no button, which is how the closing rows
            // tell this case from a cancel.
            dialog.close();
        } else {
            QTest::keySequence(focus ? focus : &dialog, QKeySequence(step));
        }
    }
}

// Shows `dialog` modally as the side bar does and runs `whileOpen` once it has the keyboard.
// Answers whether the dialog closed itself; one left open is closed here without a button.
bool runModal(QDialog& dialog, const std::function<void()>& whileOpen)
{
    // exec() blocks until the dialog closes, so the work is queued first and runs inside the modal
    // event loop. Capturing locals by reference is sound because exec() cannot return before the
    // running callback has finished, even when a step closes the dialog halfway through it.
    bool closedByUser = false;
    QTimer::singleShot(0, &dialog, [&] {
        // If the window does not become active within Qt's default timeout, whileOpen is skipped,
        // the dialog is closed below and the answer is false.
        if (QTest::qWaitForWindowActive(&dialog))
            whileOpen();
        // Has to be read before done(), which hides the dialog and would make every run look as if
        // the user had closed it.
        closedByUser = !dialog.isVisible();
        // Ends exec(), which would otherwise wait forever for a dialog that the steps left open.
        if (!closedByUser)
            dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    return closedByUser;
}

// True when one of the steps closed the dialog. With an empty list the dialog is opened and closed
// again, and the answer is false.
bool runModal(QDialog& dialog, const QStringList& steps)
{
    return runModal(dialog, [&] { perform(dialog, steps); });
}

// Gives an empty name when nothing has the focus, so a comparison fails with a readable message.
// Useful just while the dialog is open, since closing it takes the focus away.
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

} // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase first. A slot
// ending in _data fills the table for the slot of the same name without that ending, which then
// runs once per row, so the two must be renamed together.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void labelsShowTheirWholeText();
    void windowFrame();
    void aboutShowsIconUnscaled();
    void centredFirstThenKeptWhereLeft();
    void closing_data();
    void closing();
    void radioButtons_data();
    void radioButtons();
    void modeKeptBetweenShowings();
    void selectAllOnFocus_data();
    void selectAllOnFocus();
    void tabOrder_data();
    void tabOrder();
    void aboutKeys_data();
    void aboutKeys();
    void aboutFocusComesBack();
    void helpFoundWhateverTheCurrentDirectory();
    void helpHandOver_data();
    void helpHandOver();
    void backupReports_data();
    void backupReports();
};

void TestDialogs::initTestCase()
{
    // Done before the first dialog exists, so that text is measured under the same font setup in
    // every test.
    ui::installFontSubstitutions();
}

// Positions are relative to the dialog. The row tag joins dialog and control, as in "Form2 Edit1",
// with "window" in place of the empty name.
void TestDialogs::layout_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // An empty name stands for the dialog itself: its client area and caption.
    const struct
    {
        const char* dialog;
        const char* name;
        QRect geometry;
        const char* text;
    } rows[] = {
        {"Form2", "", {0, 0, 240, 125}, "添加"},
        {"Form2", "Label1", {14, 10, 36, 12}, "网站名"},
        {"Form2", "Edit1", {14, 22, 211, 20}, ""},
        {"Form2", "Label2", {14, 52, 24, 12}, "网址"},
        {"Form2", "Edit2", {14, 64, 211, 20}, "http://"},
        {"Form2", "Button1", {123, 91, 46, 25}, "添加"},
        {"Form2", "UrlRB", {16, 96, 57, 17}, "网址"},
        {"Form2", "EmailRB", {64, 96, 57, 17}, "Email"},
        {"Form2", "Button2", {179, 91, 46, 25}, "取消"},
        {"Form3", "", {0, 0, 235, 97}, "修改"},
        {"Form3", "Label1", {8, 13, 36, 12}, "请修改"},
        {"Form3", "Button1", {120, 64, 48, 25}, "修改"},
        {"Form3", "Button2", {176, 64, 48, 25}, "取消"},
        {"Form3", "Edit1", {8, 32, 217, 20}, "http://www.example.cn/"},
        {"Form4", "", {0, 0, 284, 185}, "帮助与关于"},
        {"Form4", "Image1", {20, 22, 41, 41}, ""},
        {"Form4", "Label1", {76, 12, 132, 12}, "软件名称：Orvane网址邮件收藏"},
        {"Form4", "Label2", {76, 33, 60, 12}, "版本：2.01"},
        {"Form4", "Label3", {76, 56, 72, 12}, "设计：Orvane"},
        {"Form4", "Label4", {76, 77, 72, 12}, ""},
        {"Form4", "Label5", {76, 100, 150, 12}, "Email:linkbar@example.org"},
        {"Form4", "Label6", {76, 122, 156, 12}, "主页：https://linkbar.example.org"},
        {"Form4", "Button1", {200, 152, 59, 25}, "关闭"},
        {"Form4", "Button2", {24, 152, 57, 25}, "备份"},
        {"Form4", "Button3", {111, 152, 59, 25}, "帮助"},
    };
    for (const auto& row : rows)
        QTest::addRow("%s %s", row.dialog, *row.name ? row.name : "window")
            << QString::fromLatin1(row.dialog) << QString::fromLatin1(row.name) << row.geometry
            << QString::fromUtf8(row.text);
}

void TestDialogs::layout()
{
    QFETCH(QString, dialog);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    const auto form = makeDialog(dialog);
    // Catches a wrong dialog name in a row, which makeDialog would answer with a TForm4.
    QCOMPARE(form->objectName(), dialog);
    if (name.isEmpty()) {
        // Compares the size alone; the 0, 0 in the window rows is just filler for the rectangle.
        QCOMPARE(form->size(), geometry.size());
        QCOMPARE(form->windowTitle(), text);
        return;
    }
    QWidget* widget = control(*form, name);
    QVERIFY(widget);
    // Reading the property works for labels, fields and buttons without a cast. A widget that has
    // no such property gives an empty string, which matches the rows with an empty text.
    QCOMPARE(widget->property("text").toString(), text);
    if (!qobject_cast<QLabel*>(widget)) {
        QCOMPARE(widget->geometry(), geometry);
        return;
    }
    // A label may be wider than designed when its text needs it.
    QCOMPARE(widget->pos(), geometry.topLeft());
    // Position and height stay exact and the width is a lower bound: a label designed 36 wide
    // passes at 36 or 50 and fails at 35.
    QCOMPARE(widget->height(), geometry.height());
    QVERIFY(widget->width() >= geometry.width());
}

void TestDialogs::labelsShowTheirWholeText()
{
    // The e-mail mode shows other label texts than the web mode, so the Add dialog is checked in
    // both. click() works on a button that is not shown.
    ui::TForm2 emailMode;
    emailMode.EmailRB->click();
    const std::unique_ptr<QDialog> forms[] = {makeDialog(QStringLiteral("Form2")),
                                              makeDialog(QStringLiteral("Form3")),
                                              makeDialog(QStringLiteral("Form4"))};
    // Holds plain pointers; emailMode and the forms array own the dialogs and live until the end
    // of the test.
    QList<QDialog*> dialogs = {&emailMode};
    for (const auto& form : forms)
        dialogs << form.get();

    for (QDialog* dialog : dialogs) {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            const QByteArray where = (dialog->objectName() + QLatin1Char(' ') +
                                      label->objectName() + QLatin1Char(' ') + label->text())
                                         .toUtf8();
            // The size hint of a label is the room its text needs, so a smaller width would cut
            // the text off.
            QVERIFY2(label->width() >= label->sizeHint().width(), where.constData());
            // QRect::right() is the last pixel inside the rectangle, left + width - 1. In a dialog
            // 235 wide it may be 234 at most.
            QVERIFY2(label->geometry().right() < dialog->width(), where.constData());
        }
    }
}

void TestDialogs::windowFrame()
{
    for (const char* name : {"Form2", "Form3", "Form4"}) {
        const auto form = makeDialog(QLatin1String(name));
        const Qt::WindowFlags flags = form->windowFlags();
        // This hint switches off the default title bar buttons, so that the absence checked below
        // can hold.
        QVERIFY2(flags & Qt::CustomizeWindowHint, name);
        QVERIFY2(flags & Qt::WindowTitleHint, name);
        QVERIFY2(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)),
                 name);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->font().family(), QStringLiteral("宋体"));
        QCOMPARE(form->font().pixelSize(), 12);
        QCOMPARE(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
    }
}

void TestDialogs::aboutShowsIconUnscaled()
{
    ui::TForm4 form(ui::SideBarServices{});
    QWidget* image = control(form, QStringLiteral("Image1"));
    QVERIFY(image);

    // Builds the picture by hand: the window colour all over, then the icon at the top left in its
    // own size. The control is 41 by 41 and the icon 32 by 32, so a strip of 9 pixels stays plain
    // at the right and bottom; a scaled or centred icon would differ.
    QImage expected(image->size(), QImage::Format_RGB32);
    expected.fill(image->palette().color(QPalette::Window));
    // The painter is a temporary that ends with this statement, so the image is finished before it
    // is compared.
    QPainter(&expected).drawPixmap(0, 0, ui::programIcon());
    QCOMPARE(ui::programIcon().size(), QSize(32, 32));
    // Converted to the format of the expected image, so that the comparison is about pixels and
    // not about how they are stored.
    QCOMPARE(image->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

void TestDialogs::centredFirstThenKeptWhereLeft()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const char* name : {"Form2", "Form3", "Form4"}) {
        const auto form = makeDialog(QLatin1String(name));
        QRect first;
        // Measured while the dialog is open, with the title bar included, and moved away before it
        // closes.
        runModal(*form, [&] {
            first = form->frameGeometry();
            form->move(10, 20);
        });
        // One pixel of slack, because centres are rounded to whole pixels: a width of 240 starting
        // at 0 has its centre at 119.
        const QPoint offset = first.center() - screen.center();
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, name);

        QPoint second;
        // The same object is shown a second time. pos() includes the frame just as move() does, so
        // the two can be compared directly.
        runModal(*form, [&] { second = form->pos(); });
        QCOMPARE(second, QPoint(10, 20));
    }
}

void TestDialogs::closing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("field");

    // The field is the name for the Add dialog and the address for the Modify dialog.
    const QString name = QStringLiteral("sina");
    using L = QStringList;
    // clang-format off
    //                                                            dialog     steps                                                   closes    field
    QTest::newRow("add: Enter")                                << "Form2" << L{"type:sina", "Return"}                             << true   << name;
    QTest::newRow("add: click 添加")                           << "Form2" << L{"type:sina", "click:Button1"}                      << true   << name;
    // Three Tabs from the name field pass Edit2 and Button1 and land on the checked radio button
    // UrlRB.
    QTest::newRow("add: Enter on a radio button presses 添加") << "Form2" << L{"type:sina", "Tab", "Tab", "Tab", "Return"}        << true   << name;
    QTest::newRow("add: click 取消")                           << "Form2" << L{"type:sina", "click:Button2"}                      << true   << "";
    QTest::newRow("add: Esc")                                  << "Form2" << L{"type:sina", "Esc"}                                << true   << "";
    // A fourth Tab goes from UrlRB on to Button2, so Enter cancels here instead of adding.
    QTest::newRow("add: Enter on 取消")                        << "Form2" << L{"type:sina", "Tab", "Tab", "Tab", "Tab", "Return"} << true   << "";
    QTest::newRow("add: Shift+Esc does nothing")               << "Form2" << L{"type:sina", "Shift+Esc"}                          << false  << name;
    // Unlike a cancel, closing the window keeps the typed text.
    QTest::newRow("add: closed by the window manager")         << "Form2" << L{"type:sina", "close"}                              << true   << name;
    QTest::newRow("add: empty name")                           << "Form2" << L{"Return"}                                          << true   << "";

    QTest::newRow("modify: Enter")                             << "Form3" << L{"Return"}                                          << true   << kAddress;
    QTest::newRow("modify: click 修改")                        << "Form3" << L{"click:Button1"}                                   << true   << kAddress;
    // The address is selected when the dialog opens, so typing replaces it as a whole.
    QTest::newRow("modify: new address")                       << "Form3" << L{"type:mailto:a@b.cn", "Return"}                    << true   << "mailto:a@b.cn";
    // One Backspace is enough because the whole address is selected.
    QTest::newRow("modify: field emptied")                     << "Form3" << L{"Backspace", "Return"}                             << true   << "";
    QTest::newRow("modify: click 取消")                        << "Form3" << L{"click:Button2"}                                   << true   << "";
    QTest::newRow("modify: Esc")                               << "Form3" << L{"Esc"}                                             << true   << "";
    QTest::newRow("modify: Enter on 取消")                     << "Form3" << L{"Tab", "Tab", "Return"}                            << true   << "";
    QTest::newRow("modify: closed by the window manager")      << "Form3" << L{"close"}                                           << true   << kAddress;
    // clang-format on
}

void TestDialogs::closing()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(bool, closes);
    QFETCH(QString, field);

    const auto form = makeDialog(dialog);
    // The accept or reject code is not looked at: an empty field is what marks a cancelled dialog.
    QCOMPARE(runModal(*form, steps), closes);
    if (auto* add = qobject_cast<ui::TForm2*>(form.get())) {
        QCOMPARE(add->name(), field);
        // Holds for every row, because the steps type into the name field and never into the
        // address. A cancel therefore empties the name and leaves the address prefix.
        QCOMPARE(add->address(), QStringLiteral("http://"));
    } else {
        // The rows name just Form2 and Form3, so the cast succeeds; a row for another dialog would
        // need a branch of its own.
        QCOMPARE(qobject_cast<ui::TForm3*>(form.get())->address(), field);
    }
}

void TestDialogs::radioButtons_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<QString>("addressLabel");

    QTest::newRow("to e-mail replaces the address")
        << QStringList{"Tab", "type:www.sina.com", "click:EmailRB"} << "mailto:"
        << "姓名"
        << "Email";
    // Clicking Edit2 and pressing End puts the cursor behind "mailto:", so the typed text is
    // appended to the prefix. Switching back must discard both.
    QTest::newRow("back to web replaces the address")
        << QStringList{"click:EmailRB", "click:Edit2", "End", "type:bob@sina.com", "click:UrlRB"}
        << "http://"
        << "网站名"
        << "网址";
    QTest::newRow("clicking the checked web button changes nothing")
        << QStringList{"Tab", "type:www.sina.com", "click:UrlRB"} << "www.sina.com"
        << "网站名"
        << "网址";
    QTest::newRow("clicking the checked e-mail button changes nothing")
        << QStringList{"click:EmailRB", "click:Edit2", "End", "type:bob@sina.com", "click:EmailRB"}
        << "mailto:bob@sina.com"
        << "姓名"
        << "Email";
    // The third Tab reaches UrlRB, and Right then moves to EmailRB and checks it without a click.
    QTest::newRow("arrow keys change the mode")
        << QStringList{"Tab", "Tab", "Tab", "Right"} << "mailto:"
        << "姓名"
        << "Email";
}

void TestDialogs::radioButtons()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, address);
    QFETCH(QString, nameLabel);
    QFETCH(QString, addressLabel);

    ui::TForm2 form;
    // No step closes the dialog, so runModal rejects it. Address and labels are read afterwards,
    // which relies on that rejection leaving them alone.
    runModal(form, steps);
    QCOMPARE(form.address(), address);
    QCOMPARE(form.Label1->text(), nameLabel);
    QCOMPARE(form.Label2->text(), addressLabel);
}

void TestDialogs::modeKeptBetweenShowings()
{
    ui::TForm2 form;
    // The first showing ends with Enter, and the entered values must still be readable after it.
    // Clearing belongs to the next opening.
    QVERIFY(runModal(
        form, {"type:bob", "click:EmailRB", "click:Edit2", "End", "type:bob@sina.com", "Return"}));
    QCOMPARE(form.name(), QStringLiteral("bob"));
    QCOMPARE(form.address(), QStringLiteral("mailto:bob@sina.com"));

    // Opens again in e-mail mode with an empty name and a fresh prefix.
    runModal(form, [&] {
        // Checked inside the callback, before any step, to see the state in which the dialog
        // opens.
        QCOMPARE(form.name(), QString());
        QCOMPARE(form.address(), QStringLiteral("mailto:"));
        QVERIFY(form.EmailRB->isChecked());
        QCOMPARE(form.Label1->text(), QStringLiteral("姓名"));
        QCOMPARE(form.Label2->text(), QStringLiteral("Email"));
        QCOMPARE(focusName(), QStringLiteral("Edit1"));
        // Goes back to web mode before closing, so that the third showing proves the mode is kept
        // in this direction too.
        perform(form, {"click:UrlRB"});
    });
    runModal(form, [&] {
        QCOMPARE(form.address(), QStringLiteral("http://"));
        QCOMPARE(form.Label1->text(), QStringLiteral("网站名"));
    });
}

void TestDialogs::selectAllOnFocus_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("selected");

    using L = QStringList;
    // clang-format off
    //                                                  dialog     steps                                                    focus      selected
    QTest::newRow("modify dialog opens")             << "Form3" << L{}                                                   << "Edit1" << kAddress;
    // Edit1, Button1 and Button2 form the whole cycle, so the third Tab is back in the field and
    // selects its text again.
    QTest::newRow("modify: Tab round")               << "Form3" << L{"Tab", "Tab", "Tab"}                                << "Edit1" << kAddress;
    // A mouse click places the cursor and must leave nothing selected, even though the focus comes
    // from another control.
    QTest::newRow("modify: mouse click")             << "Form3" << L{"Tab", "click:Edit1"}                               << "Edit1" << "";
    QTest::newRow("add: Tab into the address")       << "Form2" << L{"Tab"}                                              << "Edit2" << "http://";
    // Backwards from Edit1 the stops are Button2, UrlRB, Button1 and Edit2, hence four presses.
    QTest::newRow("add: Shift+Tab into the address") << "Form2" << L{"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"} << "Edit2" << "http://";
    QTest::newRow("add: mouse click")                << "Form2" << L{"click:Edit2"}                                      << "Edit2" << "";
    // clang-format on
}

void TestDialogs::selectAllOnFocus()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(QString, focus);
    QFETCH(QString, selected);

    const auto form = makeDialog(dialog);
    // The checks sit in the callback because focus and selection matter while the dialog is open.
    // A failing QCOMPARE returns from the lambda alone, so runModal still closes the dialog and
    // the failure is still recorded.
    runModal(*form, [&] {
        perform(*form, steps);
        QCOMPARE(focusName(), focus);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit);
        QCOMPARE(edit->selectedText(), selected);
    });
}

void TestDialogs::tabOrder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("order");

    // The first name is where the focus is before the first press.
    QTest::newRow("add, web mode")
        << "Form2" << QStringList{} << "Tab"
        << QStringList{"Edit1", "Edit2", "Button1", "UrlRB", "Button2", "Edit1"};
    QTest::newRow("add, web mode, backwards")
        << "Form2" << QStringList{} << "Shift+Tab"
        << QStringList{"Edit1", "Button2", "UrlRB", "Button1", "Edit2", "Edit1"};
    // The two radio buttons share one tab stop, the checked one, so EmailRB takes the place of
    // UrlRB. The click on Edit1 brings the focus back to the starting point.
    QTest::newRow("add, e-mail mode")
        << "Form2" << QStringList{"click:EmailRB", "click:Edit1"} << "Tab"
        << QStringList{"Edit1", "Edit2", "Button1", "EmailRB", "Button2", "Edit1"};
    QTest::newRow("add, e-mail mode, backwards")
        << "Form2" << QStringList{"click:EmailRB", "click:Edit1"} << "Shift+Tab"
        << QStringList{"Edit1", "Button2", "EmailRB", "Button1", "Edit2", "Edit1"};
    QTest::newRow("modify") << "Form3" << QStringList{} << "Tab"
                            << QStringList{"Edit1", "Button1", "Button2", "Edit1"};
    QTest::newRow("help and about") << "Form4" << QStringList{} << "Tab"
                                    << QStringList{"Button1", "Button2", "Button3", "Button1"};
}

void TestDialogs::tabOrder()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, before);
    QFETCH(QString, key);
    QFETCH(QStringList, order);

    const auto form = makeDialog(dialog);
    QStringList seen;
    runModal(*form, [&] {
        perform(*form, before);
        seen << focusName();
        // Starts at 1 because the first name was recorded without a key press: six expected names
        // take five presses.
        for (int i = 1; i < order.size(); ++i) {
            perform(*form, {key});
            seen << focusName();
        }
    });
    // Compared after the dialog has closed, so a mismatch shows the complete path and not just the
    // first wrong stop.
    QCOMPARE(seen, order);
}

void TestDialogs::aboutKeys_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("helpCalls");

    const QStringList none;
    QTest::newRow("Esc closes") << QStringList{"Esc"} << true << none << 0;
    QTest::newRow("Shift+Esc does nothing") << QStringList{"Shift+Esc"} << false << none << 0;
    QTest::newRow("Ctrl+Esc does nothing") << QStringList{"Ctrl+Esc"} << false << none << 0;
    // Two Tabs from Button1 reach Button3. Esc must close the dialog from there without pressing
    // the focused button.
    QTest::newRow("Esc on 帮助 closes without help")
        << QStringList{"Tab", "Tab", "Esc"} << true << none << 0;
    // The focus starts on Button1, the close button, so Enter alone closes the dialog.
    QTest::newRow("Enter presses 关闭 first") << QStringList{"Return"} << true << none << 0;
    QTest::newRow("Enter on 备份")
        << QStringList{"Tab", "Return"} << false << QStringList{"notice: 备份成功."} << 0;
    QTest::newRow("Enter on 帮助") << QStringList{"Tab", "Tab", "Return"} << false << none << 1;
}

void TestDialogs::aboutKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, closes);
    QFETCH(QStringList, notices);
    QFETCH(int, helpCalls);

    // A new fixture for each row, so that notices and help calls are counted from zero.
    AboutFixture fixture;
    ui::TForm4 form(fixture.services);
    QCOMPARE(runModal(form, steps), closes);
    QCOMPARE(fixture.boxes.shown, notices);
    QCOMPARE(fixture.help.calls.size(), helpCalls);
}

void TestDialogs::aboutFocusComesBack()
{
    AboutFixture fixture;
    ui::TForm4 form(fixture.services);
    // Tab moves the focus to Button2, the backup button, and Esc closes the dialog there.
    QVERIFY(runModal(form, {"Tab", "Esc"}));
    QVERIFY(fixture.boxes.shown.isEmpty());

    // Enter makes a backup and leaves the dialog open, which shows that the focus was still on
    // Button2. Had it gone back to Button1, Enter would have closed the dialog without a notice.
    QVERIFY(!runModal(form, {"Return"}));
    QCOMPARE(fixture.boxes.shown, QStringList{"notice: 备份成功."});
}

void TestDialogs::helpFoundWhateverTheCurrentDirectory()
{
    AboutFixture fixture;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The current directory belongs to the whole process. It is moved to an empty folder so that a
    // help file looked up by a relative path would not be found.
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    ui::TForm4 form(fixture.services);
    runModal(form, {"click:Button3"});
    // Restored before the checks, since a failing check leaves the function early and later tests
    // would run in the wrong directory.
    QDir::setCurrent(before);

    const QString helpFile = QDir(fixture.folder.path()).filePath(QStringLiteral("Help.chm"));
    // The recording viewer notes a help file call as the file path, a bar and the topic.
    QCOMPARE(fixture.help.calls, QStringList{helpFile + QStringLiteral("|简介.htm")});
    QVERIFY(fixture.boxes.shown.isEmpty());
}

void TestDialogs::helpHandOver_data()
{
    QTest::addColumn<bool>("helpFile");
    QTest::addColumn<bool>("helpFileViewer");
    QTest::addColumn<bool>("bundledHelp");
    // "chm" is the help file's topic, "page" the bundled introduction, "" nothing.
    QTest::addColumn<QString>("handedOver");

    // clang-format off
    //                                                                help file  viewer     bundled    handed over
    QTest::newRow("help file and a viewer")                        << true    << true    << true    << "chm";
    QTest::newRow("help file, no bundled help")                    << true    << true    << false   << "chm";
    QTest::newRow("help file without a viewer")                    << true    << false   << true    << "page";
    QTest::newRow("no help file")                                  << false   << true    << true    << "page";
    QTest::newRow("help file without a viewer, no bundled help")   << true    << false   << false   << "";
    QTest::newRow("neither")                                       << false   << true    << false   << "";
    // clang-format on
}

void TestDialogs::helpHandOver()
{
    QFETCH(bool, helpFile);
    QFETCH(bool, helpFileViewer);
    QFETCH(bool, bundledHelp);
    QFETCH(QString, handedOver);

    AboutFixture fixture;
    const QDir data(fixture.folder.path());
    // The fixture always writes Help.chm, so the rows without a help file take it away again.
    if (!helpFile)
        QVERIFY(QFile::remove(data.filePath(QStringLiteral("Help.chm"))));
    fixture.help.helpFileViewer = helpFileViewer;
    // The bundled help is a folder of its own, as when installed.
    QTemporaryDir help;
    QVERIFY(help.isValid());
    const QString page = QDir(help.path()).filePath(QStringLiteral("简介.htm"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at once. The
    // test needs the page to exist, not to have content.
    if (bundledHelp)
        QVERIFY(QFile(page).open(QIODevice::WriteOnly));
    // Set before the dialog is built from these services.
    fixture.services.helpFolder = help.path();

    ui::TForm4 form(fixture.services);
    runModal(form, {"click:Button3"});

    // Stays empty when nothing can be handed over; the test then expects no call to the viewer and
    // no message box either.
    QStringList expected;
    if (handedOver == QLatin1String("chm"))
        expected << data.filePath(QStringLiteral("Help.chm")) + QStringLiteral("|简介.htm");
    else if (handedOver == QLatin1String("page"))
        expected << page;
    QCOMPARE(fixture.help.calls, expected);
    QVERIFY(fixture.boxes.shown.isEmpty());
}

void TestDialogs::backupReports_data()
{
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("notices");

    const QString done = QStringLiteral("notice: 备份成功.");
    const QString failed = QStringLiteral("notice: 备份错误.");
    QTest::newRow("done") << QStringList{} << 1 << QStringList{done};
    QTest::newRow("twice in a row") << QStringList{} << 2 << QStringList{done, done};
    // Either file missing on its own is enough for the failure notice, so each has its own row.
    QTest::newRow("tree file missing") << QStringList{kTreeFile} << 1 << QStringList{failed};
    QTest::newRow("address file missing") << QStringList{kAddressFile} << 1 << QStringList{failed};
}

void TestDialogs::backupReports()
{
    QFETCH(QStringList, remove);
    QFETCH(int, clicks);
    QFETCH(QStringList, notices);

    AboutFixture fixture;
    for (const QString& name : remove)
        QVERIFY(QFile::remove(fixture.folder.filePath(name)));

    ui::TForm4 form(fixture.services);
    QStringList steps;
    for (int i = 0; i < clicks; ++i)
        steps << QStringLiteral("click:Button2");
    // A backup must not close the dialog, whether it succeeds or fails. With two clicks this
    // matters twice, as perform would skip the second one in a closed dialog.
    QVERIFY2(!runModal(form, steps), "the dialog stays open");
    QCOMPARE(fixture.boxes.shown, notices);
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
