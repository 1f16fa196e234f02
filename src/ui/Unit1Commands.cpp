// The side bar's tree commands: tool bar, pop-up menu and tree events.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "ui/Unit1.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace linkbar::ui {

void Tlinkbarfrm::ToolButton1Click() {}

void Tlinkbarfrm::ToolButton2Click() {}

void Tlinkbarfrm::ToolButton3Click() {}

void Tlinkbarfrm::ToolButton4Click() {}

void Tlinkbarfrm::ToolButton5Click()
{
    close();
}

void Tlinkbarfrm::N4Click() {}

void Tlinkbarfrm::N5Click() {}

void Tlinkbarfrm::N7Click()
{
    close();
}

void Tlinkbarfrm::TreeView1DblClick() {}

bool Tlinkbarfrm::TreeView1KeyDown(QKeyEvent*)
{
    return false;
}

bool Tlinkbarfrm::TreeView1MouseDown(QMouseEvent*)
{
    return false;
}

bool Tlinkbarfrm::TreeView1Editing(const Node*)
{
    return true;
}

bool Tlinkbarfrm::TreeView1Edited(Node* node, const QString& text)
{
    return m_book.RenameNode(node, platform::toAnsi(text)).ok();
}

} // namespace linkbar::ui
