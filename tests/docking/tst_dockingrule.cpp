// The docking rule alone: where a side bar of a given height belongs, from its top edge and
// whether the pointer is over it.
#include "ui/DockingRule.h"

#include <QtTest>

using linkbar::ui::DockingRule;
using Move = DockingRule::Move;
using State = DockingRule::State;

Q_DECLARE_METATYPE(DockingRule::Move)
Q_DECLARE_METATYPE(DockingRule::State)

class TestDockingRule : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
};

void TestDockingRule::decide_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("pointerOver");
    QTest::addColumn<State>("state");
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("target");

    // The side bar on a screen 768 pixels high is 668 high; hidden, its top is 5 - 668.
    // clang-format off
    //                                                                top     height    pointer over    state              move          target
    QTest::newRow("top 10, pointer away: hides")                   << 10   << 668    << false        << State::Shown    << Move::Hide << -663;
    QTest::newRow("top 10, pointer on it: to the top edge")        << 10   << 668    << true         << State::Shown    << Move::Show << 0;
    QTest::newRow("top 0, pointer on it: stays")                   << 0    << 668    << true         << State::Shown    << Move::None << 0;
    QTest::newRow("top 0, pointer away: hides")                    << 0    << 668    << false        << State::Shown    << Move::Hide << -663;
    QTest::newRow("hidden, pointer away: stays")                   << -663 << 668    << false        << State::Hidden   << Move::None << -663;
    QTest::newRow("hidden, pointer on the strip: comes down")      << -663 << 668    << true         << State::Hidden   << Move::Show << 0;
    QTest::newRow("top 20 is docked")                              << 20   << 668    << false        << State::Shown    << Move::Hide << -663;
    QTest::newRow("top 21 never hides")                            << 21   << 668    << false        << State::Undocked << Move::None << 21;
    QTest::newRow("top 21, pointer on it: stays")                  << 21   << 668    << true         << State::Undocked << Move::None << 21;
    QTest::newRow("partly above the screen counts as docked")      << -30  << 668    << false        << State::Shown    << Move::Hide << -663;
    QTest::newRow("partly above the screen, pointer on it")        << -30  << 668    << true         << State::Shown    << Move::Show << 0;
    QTest::newRow("further above than hidden: hides to the strip") << -900 << 668    << false        << State::Shown    << Move::Hide << -663;
    // A lower side bar hides by its own height: the 5 pixels left are its bottom strip.
    QTest::newRow("a low side bar hides by its own height")        << 5    << 80     << false        << State::Shown    << Move::Hide << -75;
    // clang-format on
}

void TestDockingRule::decide()
{
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(bool, pointerOver);
    QFETCH(State, state);
    QFETCH(Move, move);
    QFETCH(int, target);

    QCOMPARE(DockingRule::stateAt(top, height), state);
    QCOMPARE(DockingRule::decide(top, height, pointerOver), move);
    QCOMPARE(DockingRule::targetTop(move, top, height), target);
}

QTEST_APPLESS_MAIN(TestDockingRule)
#include "tst_dockingrule.moc"
