// The docking part on a window of its own, without the side bar's book, tree or menu: it hides a
// docked window to the strip and shows it again with the pointer, holds one brought into view,
// and drags and toggles its size. The figures come from DockingRule.
#include "support/DockingWindow.h"
#include "ui/DockingRule.h"
#include "ui/SideBarDocking.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using linkbar::ui::DockingRule;
using linkbar::ui::SideBarDocking;
using testsupport::DockingWindow;

namespace {

QPoint awayFromTheWindow()
{
    return QGuiApplication::primaryScreen()->geometry().bottomLeft() + QPoint(5, -5);
}

// Inside the rows that stay in sight while hidden.
QPoint onTheStrip(const DockingWindow& window)
{
    return QPoint(window.x() + 20,
                  window.y() + window.height() - 1 - DockingRule::kVisibleWhenHidden / 2);
}

// Hidden at the top edge: a strip of the window's width, showing the bottom rows of the body.
bool hiddenAtTheEdge(const DockingWindow& window, int left)
{
    return window.docking->hidden() && window.geometry() == QRect(left, 0, SideBarDocking::kWidth,
                                                                  DockingRule::kVisibleWhenHidden);
}

void sendToBottom(DockingWindow& window, QEvent::Type type, int y, Qt::MouseButton button)
{
    const QPoint pos(10, y);
    QMouseEvent event(type, pos, window.bottom->mapToGlobal(pos), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    QApplication::sendEvent(window.bottom, &event);
}

} // namespace

class TestSideBarDocking : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pointer_data();
    void pointer();
    void heldInView();
    void size();
};

void TestSideBarDocking::init()
{
    QCursor::setPos(awayFromTheWindow());
}

void TestSideBarDocking::pointer_data()
{
    const int edge = DockingRule::kDockDistance;
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("pointerOn");
    QTest::addColumn<bool>("hides");
    QTest::addColumn<int>("shownTop"); // where it stands in sight afterwards, when it does not hide

    // clang-format off
    //                                           top       on     hides  shown top
    QTest::newRow("docked, pointer away")     << 10       << false << true  << 0;
    QTest::newRow("at the docking distance")  << edge     << false << true  << 0;
    QTest::newRow("docked, pointer on it")    << 10       << true  << false << 0;
    QTest::newRow("a pixel lower")            << edge + 1 << false << false << edge + 1;
    QTest::newRow("a pixel lower, pointer on") << edge + 1 << true << false << edge + 1;
    // clang-format on
}

void TestSideBarDocking::pointer()
{
    QFETCH(int, top);
    QFETCH(bool, pointerOn);
    QFETCH(bool, hides);
    QFETCH(int, shownTop);

    DockingWindow window(top);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int left = window.x();
    const int height = window.height();
    if (pointerOn)
        QCursor::setPos(window.title->mapToGlobal(QPoint(10, 10)));
    if (hides) {
        QTRY_VERIFY(hiddenAtTheEdge(window, left));
        // The strip shows the bottom strip's last rows, over the body's frame.
        QCOMPARE(window.bottom->mapTo(&window, QPoint(0, window.bottom->height())).y(),
                 DockingRule::kVisibleWhenHidden - window.body->frameWidth());
        QCOMPARE(window.docking->barHeight(), height);
        // The pointer on the strip brings it back, at its height.
        QCursor::setPos(onTheStrip(window));
        QTRY_VERIFY(!window.docking->hidden());
        QTRY_COMPARE(window.geometry(), QRect(left, 0, SideBarDocking::kWidth, height));
        return;
    }
    if (shownTop != top) {
        QTRY_COMPARE(window.y(), shownTop);
    } else {
        // Give it a few dozen ticks to do what it must not.
        QTest::qWait(300);
        QCOMPARE(window.y(), shownTop);
        // Undocked, the watch rests until the window moves.
        QTRY_VERIFY(!window.watchTimer->isActive() && !window.hideTimer->isActive());
    }
    QVERIFY(!window.docking->hidden());
    QCOMPARE(window.height(), height);
}

// Brought into view while hidden, the window stays in sight with the pointer away; once the
// pointer has come and gone, it hides again.
void TestSideBarDocking::heldInView()
{
    DockingWindow window(10);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int left = window.x();
    QTRY_VERIFY(hiddenAtTheEdge(window, left));

    window.docking->bringIntoView();
    QTRY_VERIFY(!window.docking->hidden());
    QTest::qWait(300);
    QVERIFY(!window.docking->hidden());
    QCOMPARE(window.y(), 0);

    QCursor::setPos(window.title->mapToGlobal(QPoint(10, 10)));
    QTest::qWait(100);
    QVERIFY(!window.docking->hidden());
    QCursor::setPos(awayFromTheWindow());
    // A watch too busy to see the pointer come leaves the hold to its time-out: later, no less.
    QTRY_VERIFY_WITH_TIMEOUT(hiddenAtTheEdge(window, left), 10000);
}

// The bottom strip drags the height, a right click on it restores it, and the width toggles.
void TestSideBarDocking::size()
{
    DockingWindow window(200);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int full = window.docking->screenHeight() - SideBarDocking::kScreenMargin;
    QCOMPARE(window.height(), full);

    sendToBottom(window, QEvent::MouseButtonPress, 5, Qt::LeftButton);
    sendToBottom(window, QEvent::MouseMove, -100, Qt::LeftButton);
    sendToBottom(window, QEvent::MouseButtonRelease, -100, Qt::LeftButton);
    QCOMPARE(window.height(), full - 100);

    sendToBottom(window, QEvent::MouseButtonPress, 5, Qt::RightButton);
    sendToBottom(window, QEvent::MouseButtonRelease, 5, Qt::RightButton);
    QCOMPARE(window.height(), full);

    window.docking->toggleWidth();
    QCOMPARE(window.width(), 2 * SideBarDocking::kWidth);
    window.docking->toggleWidth();
    QCOMPARE(window.width(), SideBarDocking::kWidth);
}

QTEST_MAIN(TestSideBarDocking)
#include "tst_sidebardocking.moc"
