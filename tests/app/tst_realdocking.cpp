// The real program in a real X server: docking at the top edge, checked against the window's
// geometry as the X server itself has it, and dragging by the title strip.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

bool movePointer(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}).ok();
}

// The whole screen as it is shown now.
QImage screenshot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path})
             .ok())
        return QImage();
    return QImage(path);
}

} // namespace

class TestRealDocking : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void docksAtTheTopEdge();
    void dragsByTheTitleStrip_data();
    void dragsByTheTitleStrip();
    void dialogOverTheBarCountsAsAway();
    void menuAtThePointer_data();
    void menuAtThePointer();

private:
    ProgramCopy* m_copy = nullptr;
    QString m_window;
    QRect m_start;
    int m_screenHeight = 0;

    // Waits until the server has the window's top at `top`, at full height.
    bool topBecomes(int top, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                const QRect at = serverGeometry(m_window);
                return at.top() == top && at.height() == m_start.height();
            },
            timeoutMs);
    }
    // Waits until the side bar is hidden: a strip 5 pixels high at the top of the screen.
    bool hides(int timeoutMs = 5000)
    {
        const QRect strip(m_start.left(), 0, 152, 5);
        return QTest::qWaitFor([&] { return serverGeometry(m_window) == strip; }, timeoutMs);
    }
};

void TestRealDocking::init()
{
    m_copy = new ProgramCopy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(m_copy->isValid());
    testsupport::writeDataFiles(m_copy->path(), toAnsi(QStringLiteral("常用网站\r\n\t百度\r\n")),
                                toAnsi(QStringLiteral("常用网站\r\nhttp://www.baidu.com\r\n")));
    m_window = m_copy->startBar(QProcess::ForwardedErrorChannel);
    QVERIFY2(!m_window.isEmpty(), "the side bar did not appear");

    const Run screen = xdotool({QStringLiteral("getdisplaygeometry")});
    QVERIFY(screen.ok());
    m_screenHeight = screen.out.section(QLatin1Char(' '), 1, 1).toInt();
    m_start = serverGeometry(m_window);
    QCOMPARE(m_start.height(), m_screenHeight - 100);
    QCOMPARE(m_start.top(), 50);
}

void TestRealDocking::cleanup()
{
    delete m_copy;
    m_copy = nullptr;
}

void TestRealDocking::docksAtTheTopEdge()
{
    const int left = m_start.left();
    const QPoint away(5, m_screenHeight - 5);

    QVERIFY(movePointer(away.x(), away.y()));
    QVERIFY(moveWindow(m_window, left, dockedTop()));
    QVERIFY2(hides(), "a docked side bar did not hide");
    // On the screen: the bottom strip's last rows and the window's bottom edge under them, 5
    // rows at the top of the screen, and below them what lies behind the side bar.
    const QColor strip(142, 173, 37);
    QImage shot;
    QVERIFY(QTest::qWaitFor(
        [&] {
            shot = screenshot();
            return shot.pixelColor(left + 3, 0) == strip && shot.pixelColor(left + 3, 3) == strip;
        },
        5000));
    QVERIFY(shot.pixelColor(left + 3, 4) != strip);
    QVERIFY(shot.pixelColor(left + 3, 5) != shot.pixelColor(left + 3, 4));

    // The 5 pixels left on the screen bring it back.
    QVERIFY(movePointer(left + 20, 2));
    QVERIFY2(topBecomes(0), "the side bar did not come back under the pointer");

    QVERIFY(movePointer(away.x(), away.y()));
    QVERIFY2(hides(), "the side bar did not hide again");

    QVERIFY(moveWindowTo(m_window, QPoint(left, undockedTop())));
    QTest::qWait(500);
    QCOMPARE(serverGeometry(m_window).top(), undockedTop());
}

void TestRealDocking::dragsByTheTitleStrip_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("left button") << "1";
    QTest::newRow("middle button") << "2";
    QTest::newRow("right button") << "3";
}

void TestRealDocking::dragsByTheTitleStrip()
{
    QFETCH(QString, button);
    const QPoint grip = m_start.topLeft() + QPoint(20, 10);
    QVERIFY(movePointer(grip.x(), grip.y()));
    QVERIFY(xdotool({QStringLiteral("mousedown"), button}).ok());
    // Down by less than the room below the side bar: some managers (KWin) keep a window that
    // the program moves inside the screen.
    QVERIFY(movePointer(grip.x() + 15, grip.y() + 10));
    QVERIFY(movePointer(grip.x() + 30, grip.y() + 30));
    const QRect moved = m_start.translated(30, 30);
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(m_window) == moved; }, 5000),
             "the side bar did not follow the pointer");
    QVERIFY(xdotool({QStringLiteral("mouseup"), button}).ok());

    // Once the button is up, the window stays where it was left.
    QVERIFY(movePointer(grip.x() + 200, grip.y() + 200));
    QTest::qWait(300);
    QCOMPARE(serverGeometry(m_window), moved);
}

// The Help and About dialog, opened from the docked side bar and lying over it: the pointer on
// the dialog is away from the side bar, which hides behind it.
void TestRealDocking::dialogOverTheBarCountsAsAway()
{
    const int left = m_start.left();
    // The help button is the fourth of the 25-pixel buttons under the title strip.
    const QPoint help(left + 1 + 3 * 25 + 12, 26 + 12);
    QVERIFY(movePointer(help.x(), help.y()));
    QVERIFY(moveWindow(m_window, left, dockedTop()));
    QVERIFY2(topBecomes(0), "the side bar under the pointer did not move to the top edge");
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}).ok());
    const QString dialog = waitForWindow(QStringLiteral("^帮助与关于$"));
    QVERIFY2(!dialog.isEmpty(), "the Help and About dialog did not appear");

    const QRect both = serverGeometry(dialog) & serverGeometry(m_window);
    QVERIFY(!both.isEmpty());
    QVERIFY(movePointer(both.center().x(), both.center().y()));
    QVERIFY2(hides(), "the side bar did not hide behind the dialog");
}

void TestRealDocking::menuAtThePointer_data()
{
    // Each row is a start of its own: where the window manager puts the side bar, and when it
    // tells the program, can differ from start to start.
    QTest::addColumn<QPoint>("at"); // from the side bar's top left corner
    QTest::newRow("first start, on a category") << QPoint(60, 70);
    QTest::newRow("second start, below the rows") << QPoint(100, 400);
    QTest::newRow("third start, near the bottom") << QPoint(30, 600);
}

// A right click on the tree opens the menu with its top left corner at the pointer.
void TestRealDocking::menuAtThePointer()
{
    QFETCH(QPoint, at);
    const QPoint pointer = m_start.topLeft() + at;
    QVERIFY(movePointer(pointer.x(), pointer.y()));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}).ok());
    QRect menu;
    const bool opened = QTest::qWaitFor(
        [&] {
            const QList<QRect> popups = popupRects();
            for (const QRect& rect : popups) {
                if (rect.height() > 100)
                    menu = rect;
            }
            return !menu.isNull();
        },
        5000);
    QVERIFY2(opened, "the pop-up menu did not open");
    // Where the menu does not fit below the pointer, it opens upwards from it.
    if (menu.topLeft() != pointer)
        QCOMPARE(QPoint(menu.left(), menu.bottom() + 1), pointer);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}).ok());
}

QTEST_GUILESS_MAIN(TestRealDocking)
#include "tst_realdocking.moc"
