#pragma once

#include <QObject>

class QWidget;

namespace linkbar::ui {

// Puts a window in the middle of the primary screen each time it is about to appear, after the
// window has taken its size. Message boxes appear there whether or not the side bar is shown
// yet, and wherever it is.
class ScreenCentring : public QObject
{
    Q_OBJECT
public:
    // Watches `window` (which must outlive this object or be destroyed with it).
    explicit ScreenCentring(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

} // namespace linkbar::ui
