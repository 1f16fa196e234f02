#pragma once

#include <QObject>

namespace linkbar::ui {

// When one of the program's modal windows (a dialog, a message box) closes, the window it was
// shown over gets the keyboard focus back. A window manager usually does this on its own; without
// one, or with one that passes the focus elsewhere, the keys would otherwise go nowhere.
class ModalFocusReturn : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the application for as long as it lives.
    explicit ModalFocusReturn(QObject* parent = nullptr);
    ~ModalFocusReturn() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace linkbar::ui
