#pragma once

#include "ui/FixedDialog.h"

#include <QKeyCombination>

class QKeySequenceEdit;
class QLabel;
class QPushButton;

namespace linkbar::ui {

// "快捷键": takes the key combination that shows the side bar from any program. The field holds
// the combination pressed last while it has the keyboard: one with Ctrl, Alt or the logo key, or
// a function key by itself. Backspace or Delete, or "清除", empties it (no combination); Enter
// and Esc end the dialog as in the other dialogs.
class HotkeyDialog : public FixedDialog
{
    Q_OBJECT
public:
    HotkeyDialog(QKeyCombination keys, QWidget* parent);

    // The combination chosen; empty for none.
    QKeyCombination keys() const;

    QKeySequenceEdit* keyEdit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editKey(QKeyEvent* event);
    void setKeys(QKeyCombination keys);

    QLabel* m_label = nullptr;
    QKeySequenceEdit* m_edit = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace linkbar::ui
