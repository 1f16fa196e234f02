/*
 * Builds modal message boxes for errors, notices and questions, and turns the button that closed
 * them into an answer for the caller. Each box lives on the stack and is run with exec, so a call
 * returns only once the user has closed it. Errors and notices are titled with the program's name,
 * taken from its executable, while questions share one fixed title.
 */
#include "ui/WidgetMessageBoxes.h"

#include "ui/ScreenCentring.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace linkbar::ui {

namespace {

// The choices for data files changed by someone else.
const char kOverwriteButton[] = "用我的覆盖";
const char kKeepTheirsButton[] = "保留他们的";
const char kKeepBothButton[] = "两份都保留";

// Questions carry the information style's own title.
const char kQuestionTitle[] = "Information";

// Above the side bar, which window managers stack with the docks.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;

// Any other code, including that of the Cancel button, counts as Cancel, so an unexpected result
// is never read as consent.
MessageBoxes::Answer toAnswer(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageBoxes::Answer::Yes;
    case QMessageBox::No:
        return MessageBoxes::Answer::No;
    case QMessageBox::Ok:
        return MessageBoxes::Answer::Ok;
    default:
        return MessageBoxes::Answer::Cancel;
    }
}

} // namespace

// Cuts the file name at its first dot, not its last, and lowers all but the first letter, which
// stays as it is: "/opt/LINKBAR.x.exe" gives "Linkbar". An empty path gives an empty title.
QString WidgetMessageBoxes::programTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString WidgetMessageBoxes::programTitle()
{
    return programTitle(QCoreApplication::applicationFilePath());
}

void WidgetMessageBoxes::showError(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, programTitle(), message, QMessageBox::Ok, parent,
                    kBoxFlags);
    // Has to come before exec, which blocks until the box is closed.
    new ScreenCentring(&box);
    box.exec();
}

void WidgetMessageBoxes::showNotice(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok, parent, kBoxFlags);
    new ScreenCentring(&box);
    box.exec();
}

MessageBoxes::Answer WidgetMessageBoxes::askYesNoCancel(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kQuestionTitle), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent, kBoxFlags);
    new ScreenCentring(&box);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    return toAnswer(box.exec());
}

MessageBoxes::Answer WidgetMessageBoxes::askYesNo(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kQuestionTitle), question,
                    QMessageBox::Yes | QMessageBox::No, parent, kBoxFlags);
    new ScreenCentring(&box);
    box.setDefaultButton(QMessageBox::Yes);
    // With no Cancel button here, Escape or closing the box answers No, so callers that test for
    // Yes do nothing.
    box.setEscapeButton(QMessageBox::No);
    return toAnswer(box.exec());
}

MessageBoxes::Conflict WidgetMessageBoxes::askConflict(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kQuestionTitle), question,
                    QMessageBox::NoButton, parent, kBoxFlags);
    new ScreenCentring(&box);
    // Buttons with their own text have no standard code, so the pointers are kept and compared
    // with clickedButton after exec. The box owns them.
    QPushButton* overwrite =
        box.addButton(QString::fromUtf8(kOverwriteButton), QMessageBox::DestructiveRole);
    QPushButton* theirs =
        box.addButton(QString::fromUtf8(kKeepTheirsButton), QMessageBox::RejectRole);
    QPushButton* both = box.addButton(QString::fromUtf8(kKeepBothButton), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(both);
    // The "theirs" button has the reject role too; naming cancel here makes sure that dismissing
    // the box picks neither version.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return Conflict::Overwrite;
    if (box.clickedButton() == theirs)
        return Conflict::KeepTheirs;
    if (box.clickedButton() == both)
        return Conflict::KeepBoth;
    return Conflict::Cancel;
}

} // namespace linkbar::ui
