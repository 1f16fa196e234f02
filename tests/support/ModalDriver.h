#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

namespace testsupport {

// Acts on the next modal dialog once it is on the screen, and records its name.
class ModalDriver : public QObject
{
public:
    QStringList driven;

    ModalDriver();

    // `act` runs once, on the next modal dialog that is shown.
    void onNext(std::function<void(QWidget*)> act);

private:
    void poll();

    QTimer m_timer;
    std::function<void(QWidget*)> m_act;
    int m_waited = 0;
};

} // namespace testsupport
