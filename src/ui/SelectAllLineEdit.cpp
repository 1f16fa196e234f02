/*
 * Lets the base class handle the focus first, then selects the text unless a click brought it.
 */
#include "ui/SelectAllLineEdit.h"

#include <QFocusEvent>

namespace linkbar::ui {

SelectAllLineEdit::SelectAllLineEdit(QWidget* parent) : QLineEdit(parent) {}

void SelectAllLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}

} // namespace linkbar::ui
