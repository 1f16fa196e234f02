#pragma once

#include <QString>
#include <Qt>

class QWidget;

// Keys as a user types them.
namespace testsupport {

// Types text into the widget key by key (Chinese included), as a keyboard or input method does.
void typeText(QWidget* widget, const QString& text);

// The dialog's focused control gets the keys; Return and Esc reach the buttons through it.
void typeInto(QWidget* dialog, const QString& text);
void press(QWidget* dialog, Qt::Key key);

} // namespace testsupport
