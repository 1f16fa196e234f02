// The side bar's docking at the top edge of the screen, moving and sizing.
#include "ui/Unit1.h"

#include <QMouseEvent>

namespace linkbar::ui {

void Tlinkbarfrm::Timer1Timer() {}

void Tlinkbarfrm::Timer2Timer() {}

void Tlinkbarfrm::Panel1MouseDown(QMouseEvent*) {}

void Tlinkbarfrm::Panel3MouseMove(QMouseEvent*) {}

void Tlinkbarfrm::Panel3MouseUp(QMouseEvent*) {}

void Tlinkbarfrm::ToolButton6Click() {}

QString Tlinkbarfrm::TopLevelControlNameAt(const QPoint&) const
{
    return QString();
}

} // namespace linkbar::ui
