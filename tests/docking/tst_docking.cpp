// The side bar at the top edge of the screen: hiding and coming back with the pointer, and the
// title strip, bottom strip and width command that move and size it.
#include "support/SideBarFixture.h"
#include "ui/DockingRule.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"
#include "ui/add.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

using testsupport::SideBarFixture;
using testsupport::SideBarOptions;
// The figures come from the rule (tst_dockingrule pins them), so that changing one changes the
// expectations here too.
using linkbar::ui::DockingRule;

namespace {

const char kDragCaption[] = "拖动调整高度";
const char kRestoreCaption[] = "右击恢复大小";

// Where a step puts the pointer, relative to where the side bar is before the step.
enum class Pointer { Away, TitleStrip, BottomEdge };

// A top that stands for "hidden: a strip 5 pixels high at the top edge" in the expectations.
constexpr int kHidden = -100000;

struct Step
{
    Pointer pointer;
    int top; // expected afterwards
};

// A press on the bottom strip, a move to y (from the strip's top edge) and the release; with
// no button, just the move.
struct StripMove
{
    int y;
    Qt::MouseButton button;
};

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// A spot on the screen well away from the side bar, which sits in the middle.
QPoint awayFromTheBar()
{
    return screenRect().bottomLeft() + QPoint(5, -5);
}

// A side bar on an empty program folder (its first start), without dialogs, shown.
class Fixture : public SideBarFixture
{
public:
    Fixture() : SideBarFixture(SideBarOptions().noDataFiles().noDialogs()) {}

    // Hidden at the top edge of the screen: a strip of the side bar's width.
    bool hidden(int left) const
    {
        return bar->hiddenAtTheEdge() &&
               bar->geometry() == QRect(left, 0, 152, DockingRule::kVisibleWhenHidden);
    }

    QPoint pointFor(Pointer pointer, int top) const
    {
        switch (pointer) {
        case Pointer::TitleStrip:
            return QPoint(bar->x() + 20, top + 5);
        case Pointer::BottomEdge:
            // Inside the strip that stays in sight while hidden.
            return QPoint(bar->x() + 20,
                          top + bar->height() - 1 - DockingRule::kVisibleWhenHidden / 2);
        case Pointer::Away:
            break;
        }
        return awayFromTheBar();
    }

    // Moved near the top edge with the pointer on its title strip: docked there, and shown.
    bool dockAtTheTop()
    {
        const int nearTheEdge = DockingRule::kDockDistance / 2;
        QCursor::setPos(pointFor(Pointer::TitleStrip, nearTheEdge));
        bar->move(bar->x(), nearTheEdge);
        return QTest::qWaitFor([this] { return bar->y() == 0 && !bar->hiddenAtTheEdge(); });
    }

    void sendToStrip(QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, bar->Panel3->mapToGlobal(pos), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(bar->Panel3, &event);
    }

    // The strip is wholly inside the window, at its full height.
    bool stripInView() const
    {
        const QRect strip(bar->Panel3->mapTo(bar.get(), QPoint(0, 0)), bar->Panel3->size());
        return bar->Panel3->isVisible() && strip.height() == 23 && bar->rect().contains(strip);
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<StripMove>)

class TestDocking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void docking_data();
    void docking();
    void undockedBarStopsWatching();
    void windowOverTheBarCountsAsAway_data();
    void windowOverTheBarCountsAsAway();
    void modalDialogOverTheBarCountsAsAway();
    void topLevelControlNameAt_data();
    void topLevelControlNameAt();
    void heightByTheBottomStrip_data();
    void heightByTheBottomStrip();
    void restoreHeight_data();
    void restoreHeight();
    void widthToggle_data();
    void widthToggle();
    void dragByTheTitleStrip_data();
    void dragByTheTitleStrip();
};

void TestDocking::initTestCase()
{
    linkbar::ui::installFontSubstitutions();
}

void TestDocking::init()
{
    QCursor::setPos(awayFromTheBar());
}

void TestDocking::docking_data()
{
    using P = Pointer;
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<Step>>("steps");

    QTest::newRow("top 10: hides, shows on the strip, hides again")
        << 10 << QList<Step>{{P::Away, kHidden}, {P::BottomEdge, 0}, {P::Away, kHidden}};
    QTest::newRow("top 0 hides") << 0 << QList<Step>{{P::Away, kHidden}, {P::BottomEdge, 0}};
    const int edge = DockingRule::kDockDistance;
    QTest::newRow("top at the docking distance is docked")
        << edge << QList<Step>{{P::Away, kHidden}};
    QTest::newRow("top 12, pointer on the title strip")
        << 12 << QList<Step>{{P::TitleStrip, 0}, {P::Away, kHidden}};
    QTest::newRow("partly above the screen, pointer away")
        << -30 << QList<Step>{{P::Away, kHidden}};
    QTest::newRow("partly above the screen, pointer on it")
        << -30 << QList<Step>{{P::BottomEdge, 0}, {P::Away, kHidden}};
    QTest::newRow("a pixel lower never hides")
        << edge + 1
        << QList<Step>{{P::Away, edge + 1}, {P::TitleStrip, edge + 1}, {P::Away, edge + 1}};
}

void TestDocking::docking()
{
    QFETCH(int, start);
    QFETCH(QList<Step>, steps);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    const int left = fx.bar->x();

    int top = start;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        QCursor::setPos(fx.pointFor(step.pointer, top));
        if (i == 0)
            fx.bar->move(left, start);
        if (step.top == kHidden) {
            QTRY_VERIFY(fx.hidden(left));
            // The strip shows the bottom strip's last rows.
            QCOMPARE(fx.bar->Panel3->mapTo(fx.bar.get(), QPoint(0, 23)).y(), 4);
        } else if (step.top <= DockingRule::kDockDistance) {
            QTRY_VERIFY(!fx.bar->hiddenAtTheEdge());
            QTRY_COMPARE(fx.bar->y(), step.top);
            QCOMPARE(fx.bar->height(), fx.bar->barHeight());
            QVERIFY(fx.stripInView());
        } else {
            // Give it a few dozen ticks to do what it must not.
            QTest::qWait(300);
            QCOMPARE(fx.bar->y(), step.top);
        }
        top = fx.bar->y();
        QCOMPARE(fx.bar->x(), left);
    }
}

// An undocked side bar stops watching the pointer, and starts again when it is moved.
void TestDocking::undockedBarStopsWatching()
{
    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    QTRY_VERIFY(!fx.bar->Timer1->isActive() && !fx.bar->Timer2->isActive());

    fx.bar->move(fx.bar->x(), 10);
    QVERIFY(fx.bar->Timer1->isActive());
    QTRY_VERIFY(fx.hidden(fx.bar->x()));

    fx.bar->move(fx.bar->x(), 300);
    QTRY_VERIFY(!fx.bar->Timer1->isActive() && !fx.bar->Timer2->isActive());
    QCOMPARE(fx.bar->y(), 300);
}

void TestDocking::windowOverTheBarCountsAsAway_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Add dialog") << "Form2";
    QTest::newRow("message box") << "box";
    QTest::newRow("pop-up menu") << "PopupMenu1";
}

// The pointer over one of the program's other windows, lying over the docked side bar, is away
// from the side bar.
void TestDocking::windowOverTheBarCountsAsAway()
{
    QFETCH(QString, window);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    QVERIFY(fx.dockAtTheTop());

    linkbar::ui::TForm2 form2;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("?"));
    QWidget* over = nullptr;
    const QPoint onTheBar = fx.bar->geometry().center();
    if (window == QLatin1String("PopupMenu1")) {
        fx.bar->PopupMenu1->popup(onTheBar - QPoint(10, 10));
        over = fx.bar->PopupMenu1;
    } else {
        over = window == QLatin1String("Form2") ? static_cast<QWidget*>(&form2) : &box;
        over->show();
        over->move(onTheBar - QPoint(over->width() / 2, over->height() / 2));
    }
    QVERIFY(QTest::qWaitForWindowExposed(over));
    const QRect both = over->frameGeometry() & fx.bar->frameGeometry();
    QVERIFY(!both.isEmpty());
    QCursor::setPos(both.center());
    QTRY_VERIFY(fx.hidden(fx.bar->x()));
    over->hide();
}

void TestDocking::modalDialogOverTheBarCountsAsAway()
{
    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    QVERIFY(fx.dockAtTheTop());

    linkbar::ui::TForm2 form2;
    bool overlapped = false;
    bool hid = false;
    QTimer::singleShot(0, &form2, [&] {
        const QRect both = form2.frameGeometry() & fx.bar->frameGeometry();
        overlapped = !both.isEmpty();
        QCursor::setPos(both.center());
        // The timers go on ticking while the dialog's own loop runs.
        hid = QTest::qWaitFor([&] { return fx.hidden(fx.bar->x()); });
        form2.reject();
    });
    form2.exec();
    QVERIFY(overlapped);
    QVERIFY(hid);
}

void TestDocking::topLevelControlNameAt_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("name");

    // clang-format off
    //                              place        name
    QTest::newRow("title strip") << "title"   << "linkbarfrm";
    QTest::newRow("tree")        << "tree"    << "linkbarfrm";
    QTest::newRow("Add dialog")  << "Form2"   << "Form2";
    QTest::newRow("pop-up menu") << "menu"    << "PopupMenu1";
    QTest::newRow("no window")   << "nothing" << "";
    // clang-format on
}

void TestDocking::topLevelControlNameAt()
{
    QFETCH(QString, place);
    QFETCH(QString, name);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    const QRect screen = screenRect();
    linkbar::ui::TForm2 form2;
    QPoint point;
    if (place == QLatin1String("title")) {
        point = fx.bar->Panel1->mapToGlobal(QPoint(10, 10));
    } else if (place == QLatin1String("tree")) {
        point = fx.bar->TreeView1->mapToGlobal(fx.bar->TreeView1->rect().center());
    } else if (place == QLatin1String("Form2")) {
        form2.show();
        form2.move(screen.topLeft());
        QVERIFY(QTest::qWaitForWindowExposed(&form2));
        point = form2.mapToGlobal(form2.rect().center());
    } else if (place == QLatin1String("menu")) {
        fx.bar->PopupMenu1->popup(screen.topLeft());
        QVERIFY(QTest::qWaitForWindowExposed(fx.bar->PopupMenu1));
        point = fx.bar->PopupMenu1->mapToGlobal(QPoint(5, 5));
    } else {
        point = awayFromTheBar();
    }
    QCOMPARE(fx.bar->TopLevelControlNameAt(point), name);
    fx.bar->PopupMenu1->hide();
}

void TestDocking::heightByTheBottomStrip_data()
{
    const Qt::MouseButton left = Qt::LeftButton;
    const Qt::MouseButton none = Qt::NoButton;
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<StripMove>>("moves");
    QTest::addColumn<int>("height"); // 0: below 80, as small as the window goes
    QTest::addColumn<QString>("caption");

    QTest::newRow("down") << 400 << QList<StripMove>{{40, left}} << 440 << kDragCaption;
    QTest::newRow("up, then down")
        << 400 << QList<StripMove>{{-100, left}, {30, left}} << 330 << kDragCaption;
    QTest::newRow("from 80 it still drags")
        << 80 << QList<StripMove>{{10, left}} << 90 << kDragCaption;
    QTest::newRow("below 80 it stops")
        << 100 << QList<StripMove>{{-25, left}, {50, left}} << 75 << kRestoreCaption;
    QTest::newRow("one fast move far above")
        << 400 << QList<StripMove>{{-600, left}} << 0 << kRestoreCaption;
    QTest::newRow("to exactly nothing")
        << 400 << QList<StripMove>{{-400, left}} << 0 << kRestoreCaption;
    QTest::newRow("without a button nothing moves")
        << 400 << QList<StripMove>{{40, none}} << 400 << kDragCaption;
    QTest::newRow("the right button does not drag")
        << 400 << QList<StripMove>{{40, Qt::RightButton}} << 400 << kDragCaption;
    QTest::newRow("below 80 the caption changes without a button")
        << 79 << QList<StripMove>{{5, none}} << 79 << kRestoreCaption;
}

void TestDocking::heightByTheBottomStrip()
{
    QFETCH(int, start);
    QFETCH(QList<StripMove>, moves);
    QFETCH(int, height);
    QFETCH(QString, caption);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    fx.bar->resize(fx.bar->width(), start);
    const QPoint origin = fx.bar->pos();

    for (const StripMove& move : moves) {
        if (move.button != Qt::NoButton)
            fx.sendToStrip(QEvent::MouseButtonPress, QPoint(10, 5), move.button, move.button);
        fx.sendToStrip(QEvent::MouseMove, QPoint(10, move.y), Qt::NoButton, move.button);
        if (move.button != Qt::NoButton)
            fx.sendToStrip(QEvent::MouseButtonRelease, QPoint(10, move.y), move.button,
                           Qt::NoButton);
    }

    if (height > 0)
        QCOMPARE(fx.bar->height(), height);
    else
        QVERIFY(fx.bar->height() < 80);
    QCOMPARE(fx.bar->Panel3->text(), caption);
    QCOMPARE(fx.bar->pos(), origin);
    QCOMPARE(fx.bar->width(), 152);
    QVERIFY(fx.stripInView());
}

void TestDocking::restoreHeight_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("overTheStrip");
    QTest::addColumn<bool>("restored");
    QTest::newRow("right button over the strip") << Qt::RightButton << true << true;
    QTest::newRow("right button beside the strip") << Qt::RightButton << false << false;
    QTest::newRow("left button over the strip") << Qt::LeftButton << true << false;
}

// From the smallest height a drag can leave, a right click on the bottom strip restores it.
void TestDocking::restoreHeight()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, overTheStrip);
    QFETCH(bool, restored);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    const int full = screenRect().height() - 100;
    QCOMPARE(fx.bar->height(), full);
    const QPoint origin = fx.bar->pos();
    fx.sendToStrip(QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
    fx.sendToStrip(QEvent::MouseMove, QPoint(10, -2000), Qt::NoButton, Qt::LeftButton);
    fx.sendToStrip(QEvent::MouseButtonRelease, QPoint(10, -2000), Qt::LeftButton, Qt::NoButton);
    const int small = fx.bar->height();
    QVERIFY(small < 80);
    QVERIFY(fx.stripInView());

    const QPoint at = overTheStrip ? fx.bar->Panel3->rect().center() : QPoint(10, -30);
    fx.sendToStrip(QEvent::MouseButtonPress, at, button, button);
    fx.sendToStrip(QEvent::MouseButtonRelease, at, button, Qt::NoButton);

    QCOMPARE(fx.bar->height(), restored ? full : small);
    QCOMPARE(fx.bar->Panel3->text(), restored ? kDragCaption : kRestoreCaption);
    QCOMPARE(fx.bar->pos(), origin);
}

void TestDocking::widthToggle_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("from 152") << 152 << QList<int>{304, 152, 304};
    QTest::newRow("any other width") << 200 << QList<int>{152, 304};
}

void TestDocking::widthToggle()
{
    QFETCH(int, start);
    QFETCH(QList<int>, widths);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowActive(fx.bar.get()));
    fx.bar->resize(start, fx.bar->height());
    fx.bar->TreeView1->setFocus();
    const QRect before = fx.bar->geometry();

    QList<int> seen;
    for (int i = 0; i < widths.size(); ++i) {
        QTest::keyClick(fx.bar->TreeView1, Qt::Key_F3);
        seen << fx.bar->width();
    }
    QCOMPARE(seen, widths);
    QCOMPARE(fx.bar->pos(), before.topLeft());
    QCOMPARE(fx.bar->height(), before.height());
}

void TestDocking::dragByTheTitleStrip_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("right button") << Qt::RightButton;
}

// Without a system move (as here) the title strip drags the window itself.
void TestDocking::dragByTheTitleStrip()
{
    QFETCH(Qt::MouseButton, button);

    Fixture fx;
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    fx.bar->move(100, 200);
    QLabel* strip = fx.bar->Panel1;
    const QPoint grip(20, 10);
    const QPoint start = strip->mapToGlobal(grip);
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton changed,
                    Qt::MouseButtons held) {
        QMouseEvent event(type, strip->mapFromGlobal(global), global, changed, held,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };

    send(QEvent::MouseButtonPress, start, button, button);
    send(QEvent::MouseMove, start + QPoint(30, 40), Qt::NoButton, button);
    QCOMPARE(fx.bar->pos(), QPoint(130, 240));
    send(QEvent::MouseMove, start + QPoint(-50, 10), Qt::NoButton, button);
    QCOMPARE(fx.bar->pos(), QPoint(50, 210));
    send(QEvent::MouseButtonRelease, start + QPoint(-50, 10), button, Qt::NoButton);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    // Once the button is up, the pointer moves alone.
    send(QEvent::MouseMove, start + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
    QCOMPARE(fx.bar->pos(), QPoint(50, 210));
}

QTEST_MAIN(TestDocking)
#include "tst_docking.moc"
