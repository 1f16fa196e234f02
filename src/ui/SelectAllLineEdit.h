#pragma once

#include <QLineEdit>

namespace linkbar::ui {

// A single-line edit field that selects its whole text whenever it gets the focus other than by
// a mouse click (its dialog opening, Tab, Shift+Tab), so that typing replaces the text.
class SelectAllLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SelectAllLineEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace linkbar::ui
