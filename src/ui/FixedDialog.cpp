#include "ui/FixedDialog.h"

#include "ui/Fonts.h"
#include "ui/ScreenCentring.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace linkbar::ui {

FixedDialog::FixedDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    // The caption bar asks for no buttons at all: no system menu, no minimise, maximise or close
    // button. Staying on top keeps the dialog above the side bar, which window managers stack
    // with the docks.
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
    setFont(songTi(12));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
}

void FixedDialog::setVisible(bool visible)
{
    // Placing the window ourselves also keeps QDialog from centring it over its parent.
    if (visible && !m_placed) {
        m_placed = true;
        if (const QRect area = monitorFor(this); area.isValid()) {
            // The whole window, frame included, is centred on the side bar's monitor, as far as
            // the frame is known yet.
            create();
            const QSize outer = size().grownBy(windowHandle()->frameMargins());
            move(area.x() + qMax(0, (area.width() - outer.width()) / 2),
                 area.y() + qMax(0, (area.height() - outer.height()) / 2));
        }
    }
    QDialog::setVisible(visible);
}

void FixedDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Some window managers give every caption bar a minimise button, whatever the window asks.
    // A modal dialog out of sight would leave the side bar waiting for it with no way back:
    // it comes back at once.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isMinimized()) {
                setWindowState(windowState() & ~Qt::WindowMinimized);
                activateWindow();
            }
        });
}

void FixedDialog::setCancelButton(QPushButton* button)
{
    m_cancelButton = button;
}

void FixedDialog::setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

void FixedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Handled here in every case: QDialog would close the window without the cancel button.
    event->accept();
    const auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (event->modifiers() & held)
        return;
    if (m_cancelButton && m_cancelButton->isVisible() && m_cancelButton->isEnabled())
        m_cancelButton->click();
}

} // namespace linkbar::ui
