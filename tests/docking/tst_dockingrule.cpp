// The docking rule alone: where a side bar belongs, from its top edge (measured from the top of
// its monitor), whether it is hidden and whether the pointer is over it.
#include "ui/DockingRule.h"

#include <QtTest>

using linkbar::ui::DockingRule;
using Move = DockingRule::Move;
using State = DockingRule::State;

// Checks the docking rule as plain arithmetic, without a window, timer or real pointer. Each row
// of the data table gives a top edge, a hidden flag and a pointer flag, with the state and the
// move expected for them; the test function runs once per row and puts the same inputs to both
// static functions. The two enums are declared as metatypes because the table's columns store them
// as QVariant.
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
    // The names and types here must match the QFETCH lines in decide(), and each row's values
    // follow this column order.
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("pointerOver");
    QTest::addColumn<State>("state");
    QTest::addColumn<Move>("move");

    // clang-format off
    //                                                                top     hidden   pointer over    state              move
    QTest::newRow("top 10, pointer away: hides")                   << 10   << false << false        << State::Shown    << Move::Hide;
    QTest::newRow("top 10, pointer on it: to the top edge")        << 10   << false << true         << State::Shown    << Move::Show;
    // With the pointer on a shown bar the top decides: 10 and -30 give Show, but 0 gives None, as
    // the bar is already at the edge.
    QTest::newRow("top 0, pointer on it: stays")                   << 0    << false << true         << State::Shown    << Move::None;
    QTest::newRow("top 0, pointer away: hides")                    << 0    << false << false        << State::Shown    << Move::Hide;
    QTest::newRow("hidden, pointer away: stays")                   << 0    << true  << false        << State::Hidden   << Move::None;
    QTest::newRow("hidden, pointer on the strip: comes down")      << 0    << true  << true         << State::Hidden   << Move::Show;
    QTest::newRow("top 20 is docked")                              << 20   << false << false        << State::Shown    << Move::Hide;
    // With the row above, this pins the limit: 20 still docks, 21 does not, wherever the pointer
    // is.
    QTest::newRow("top 21 never hides")                            << 21   << false << false        << State::Undocked << Move::None;
    QTest::newRow("top 21, pointer on it: stays")                  << 21   << false << true         << State::Undocked << Move::None;
    QTest::newRow("partly above the monitor counts as docked")     << -30  << false << false        << State::Shown    << Move::Hide;
    QTest::newRow("partly above the monitor, pointer on it")       << -30  << false << true         << State::Shown    << Move::Show;
    // No lower limit applies: -900 is treated like -30.
    QTest::newRow("far above the monitor: hides to the strip")     << -900 << false << false        << State::Shown    << Move::Hide;
    // clang-format on
}

void TestDockingRule::decide()
{
    QFETCH(int, top);
    QFETCH(bool, hidden);
    QFETCH(bool, pointerOver);
    QFETCH(State, state);
    QFETCH(Move, move);

    // The state does not depend on the pointer. A mismatch here ends the row before the move is
    // compared.
    QCOMPARE(DockingRule::stateAt(top, hidden), state);
    QCOMPARE(DockingRule::decide(top, hidden, pointerOver), move);
}

// Creates no application object, so the rule must work without one.
QTEST_APPLESS_MAIN(TestDockingRule)
#include "tst_dockingrule.moc"
