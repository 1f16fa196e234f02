#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace linkbar::ui {

// The monitor a window of the program opens on: the one holding the window it belongs to (the
// side bar), while that is on the screen; otherwise the primary one. Its full area.
QRect monitorFor(const QWidget* window);

// Puts a window in the middle of its monitor (monitorFor) each time it is about to appear, after
// the window has taken its size.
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
