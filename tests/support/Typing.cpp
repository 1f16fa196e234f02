#include "support/Typing.h"

#include <QTest>
#include <QWidget>

namespace testsupport {

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void typeInto(QWidget* dialog, const QString& text)
{
    typeText(dialog->focusWidget(), text);
}

void press(QWidget* dialog, Qt::Key key)
{
    QTest::keyClick(dialog->focusWidget(), key);
}

} // namespace testsupport
