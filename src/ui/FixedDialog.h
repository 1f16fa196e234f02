#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace linkbar::ui {

// What the program's dialogs have in common: a fixed client area, a caption bar without
// buttons, the button-face background and 12-pixel "宋体"; centred on the screen when first
// shown and left where they were closed afterwards. Esc presses the cancel button, and only
// while no Shift, Ctrl or Alt key is held; Enter presses the default (or the focused) button.
class FixedDialog : public QDialog
{
    Q_OBJECT
public:
    FixedDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent);

    void setVisible(bool visible) override;

protected:
    // Esc clicks this button.
    void setCancelButton(QPushButton* button);

    // A control of the window under its designer name, at a fixed place.
    template <class Control>
    Control* addControl(const char* name, int left, int top, int width, int height)
    {
        auto* control = new Control(this);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(left, top, width, height);
        return control;
    }

    // Labels size themselves to their text: the left and top edges stay, and the label widens
    // when the text needs more room than the design gave it (fonts other than 宋体 are wider).
    static void setLabelText(QLabel* label, const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* m_cancelButton = nullptr;
    bool m_placed = false;
};

} // namespace linkbar::ui
