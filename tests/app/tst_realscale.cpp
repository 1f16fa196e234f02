// The real program on a desktop set to 200 % (Xft.dpi: 192, as KDE, Xfce and Cinnamon set it for
// a high-density screen): every size of the side bar twice what it is at 96 dpi, checked against
// the window's geometry as the X server has it, in screen pixels; and docking at 125 % and 150 %.
#include "XSession.h"
#include "platform/TextCodec.h"
#include "support/InkHeight.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

constexpr int kScale = 2;
const QColor kStripColour(142, 173, 37);

bool movePointer(const QPoint& at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})
        .ok();
}

// Sets X resources the way a desktop does; programs read them when they start.
bool mergeResources(const QByteArray& resources)
{
    QProcess xrdb;
    xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-merge")});
    if (!xrdb.waitForStarted())
        return false;
    xrdb.write(resources);
    xrdb.closeWriteChannel();
    return xrdb.waitForFinished(10000) && xrdb.exitStatus() == QProcess::NormalExit &&
           xrdb.exitCode() == 0;
}

// The whole screen as it is shown now, kept in the build folder to be looked at.
QImage screenshot(const QString& name)
{
    const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name + QLatin1Char('-') +
                         windowManager() + QStringLiteral(".png");
    QFile::remove(path);
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path})
             .ok())
        return QImage();
    return QImage(path);
}

QString geometryText(const QRect& rect)
{
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.left())
        .arg(rect.top());
}

} // namespace

class TestRealScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sizesAreTwiceAsLarge();
    void docksLeavingTheStrip_data();
    void docksLeavingTheStrip();
    void dragsAndSizesInScreenPixels();

private:
    ProgramCopy* m_copy = nullptr;
    QString m_window;
    QRect m_start;
    QSize m_screen;

    // Starts the side bar on a desktop set to `dpi` (the resource programs read as they start).
    void startBar(int dpi);
    bool geometryBecomes(const QRect& rect, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return serverGeometry(m_window) == rect; }, timeoutMs);
    }
};

void TestRealScale::initTestCase()
{
    const Run screen = xdotool({QStringLiteral("getdisplaygeometry")});
    QVERIFY(screen.ok());
    m_screen = QSize(screen.out.section(QLatin1Char(' '), 0, 0).toInt(),
                     screen.out.section(QLatin1Char(' '), 1, 1).toInt());
}

void TestRealScale::startBar(int dpi)
{
    // The server keeps the resource while no client is connected (it runs with -noreset).
    QVERIFY(mergeResources("Xft.dpi: " + QByteArray::number(dpi) + '\n'));
    const Run query = run(QStringLiteral("xrdb"), {QStringLiteral("-query")});
    QVERIFY2(query.out.contains(QStringLiteral("Xft.dpi:\t%1").arg(dpi)), qPrintable(query.out));

    m_copy = new ProgramCopy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(m_copy->isValid());
    testsupport::writeDataFiles(
        m_copy->path(),
        toAnsi(QStringLiteral("常用网站\r\n\t新浪网\r\n\t百度\r\n邮件\r\n\t张三\r\n")),
        toAnsi(QStringLiteral("常用网站\r\nhttp://www.sina.com.cn\r\nhttp://www.baidu.com\r\n"
                              "邮件\r\nmailto:zhangsan@example.com\r\n")));
    m_window = m_copy->startBar(QProcess::ForwardedErrorChannel);
    QVERIFY2(!m_window.isEmpty(), "the side bar did not appear");
    m_start = serverGeometry(m_window);
}

void TestRealScale::cleanup()
{
    delete m_copy;
    m_copy = nullptr;
}

// The side bar is 152 pixels wide and as tall as the screen less 100, centred: on this screen
// (1024 × 768 screen pixels, 512 × 384 pixels at 200 %) each of these is doubled.
void TestRealScale::sizesAreTwiceAsLarge()
{
    startBar(192);
    if (QTest::currentTestFailed())
        return;
    const QSize screen = m_screen / kScale;
    const int height = screen.height() - 100;
    const QRect expected(QPoint((screen.width() - 152) / 2, (screen.height() - height) / 2),
                         QSize(152, height));
    QCOMPARE(m_start, QRect(expected.topLeft() * kScale, expected.size() * kScale));
    QCOMPARE(m_start.width(), 304);

    // The title's letters are drawn twice as high as at 96 dpi (12-pixel "宋体", 11 rows of ink
    // there), not the 96-dpi letters in a window twice as large.
    QTest::qWait(500);
    const QImage shot = screenshot(QStringLiteral("scale-200"));
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.pixelColor(m_start.left() + 6, m_start.top() + 6), kStripColour);
    const QRect title(m_start.left() + 4, m_start.top() + 4, m_start.width() - 8, 25 * kScale - 8);
    const int ink = testsupport::inkHeight(shot, title);
    qInfo("title letters %d screen pixels high", ink);
    QVERIFY2(ink >= 18 && ink <= 26, qPrintable(QString::number(ink)));

    // The width command: 304 pixels wide in wide mode, 608 on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), m_window, 5000);
    QVERIFY(keys({QStringLiteral("F3")}));
    QVERIFY(geometryBecomes(QRect(m_start.topLeft(), QSize(608, m_start.height()))));
    QVERIFY(keys({QStringLiteral("F3")}));
    QVERIFY(geometryBecomes(m_start));
}

void TestRealScale::docksLeavingTheStrip_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("width");       // 152 pixels
    QTest::addColumn<int>("distance");    // 20 pixels: the lowest top that docks
    QTest::addColumn<int>("stripAtMost"); // 5 pixels, rounded either way
    // clang-format off
    //                          dpi    ratio   width  distance  strip
    QTest::newRow("200 %") << 192 << 2.0  << 304 << 40     << 10;
    QTest::newRow("150 %") << 144 << 1.5  << 228 << 30     << 8;
    QTest::newRow("125 %") << 120 << 1.25 << 190 << 25     << 7;
    // clang-format on
}

// Docked, the side bar shrinks to a strip at the top edge of the screen that shows its bottom 5
// pixels (10 screen pixels at 200 %); it docks with its top edge 20 pixels (40 screen pixels)
// from the top or less. At 125 % and 150 % a pixel is a fraction of screen pixels, and the strip
// has the whole screen pixels nearest to it.
void TestRealScale::docksLeavingTheStrip()
{
    QFETCH(int, dpi);
    QFETCH(double, ratio);
    QFETCH(int, width);
    QFETCH(int, distance);
    QFETCH(int, stripAtMost);
    startBar(dpi);
    if (QTest::currentTestFailed())
        return;

    const int screenHeight = qRound(m_screen.height() / ratio);
    QCOMPARE(m_start.width(), width);
    QCOMPARE(m_start.height(), qRound((screenHeight - 100) * ratio));
    const int left = m_start.left();
    const QPoint away(5, m_screen.height() - 5);
    QVERIFY(movePointer(away));

    // One screen pixel lower is more than 20 pixels: left alone.
    QVERIFY2(moveWindowTo(m_window, QPoint(left, distance + 1)),
             qPrintable(geometryText(serverGeometry(m_window))));
    QTest::qWait(500);
    QCOMPARE(serverGeometry(m_window).top(), distance + 1);

    QVERIFY(moveWindow(m_window, left, distance));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QRect at = serverGeometry(m_window);
                     return at.top() == 0 && at.height() < m_start.height();
                 },
                 5000),
             qPrintable(QStringLiteral("a side bar at the docking distance did not hide: %1")
                            .arg(geometryText(serverGeometry(m_window)))));
    const QRect hidden = serverGeometry(m_window);
    QCOMPARE(hidden.topLeft(), QPoint(left, 0));
    QCOMPARE(hidden.width(), m_start.width());
    const int strip = hidden.height();
    qInfo("%d screen pixels in sight", strip);
    QVERIFY2(strip >= stripAtMost - 1 && strip <= stripAtMost, qPrintable(QString::number(strip)));
    // On the screen: the bottom strip's last rows and the window's bottom edge under them at the
    // top of the screen, and below them what lies behind the side bar.
    QImage shot;
    QVERIFY(QTest::qWaitFor(
        [&] {
            shot = screenshot(QStringLiteral("scale-%1-docked").arg(dpi));
            return shot.pixelColor(left + 6, 0) == kStripColour;
        },
        5000));
    QVERIFY(shot.pixelColor(left + 6, strip - 1) != kStripColour);
    QVERIFY(shot.pixelColor(left + 6, strip) != shot.pixelColor(left + 6, strip - 1));

    // The last screen row of the strip brings it back; away again, it hides again.
    QVERIFY(movePointer(QPoint(left + 40, strip - 1)));
    QVERIFY2(geometryBecomes(QRect(QPoint(left, 0), m_start.size())),
             "the side bar did not come back under the pointer");
    QVERIFY(movePointer(away));
    QVERIFY2(geometryBecomes(hidden), "the side bar did not hide again");
}

// The title strip drags the window and the bottom strip its bottom edge, pixel for pixel with
// the pointer.
void TestRealScale::dragsAndSizesInScreenPixels()
{
    startBar(192);
    if (QTest::currentTestFailed())
        return;
    const QPoint grip = m_start.topLeft() + QPoint(40, 20);
    QVERIFY(movePointer(grip));
    QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}).ok());
    QVERIFY(movePointer(grip + QPoint(30, 40)));
    QVERIFY(movePointer(grip + QPoint(60, 100)));
    const QRect moved = m_start.translated(60, 100);
    QVERIFY2(geometryBecomes(moved), "the side bar did not follow the pointer");
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}).ok());

    // The bottom strip (23 pixels, 46 on the screen, over the frame's bottom edge of 1 pixel)
    // gripped on its top row: that row follows the pointer, 100 screen pixels up.
    const QPoint strip(moved.left() + 40, moved.bottom() - (23 + 1) * kScale + 1);
    QVERIFY(movePointer(strip));
    QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}).ok());
    QVERIFY(movePointer(strip - QPoint(0, 50)));
    QVERIFY(movePointer(strip - QPoint(0, 100)));
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}).ok());
    const QRect shorter(moved.topLeft(), moved.size() - QSize(0, 100));
    QVERIFY2(geometryBecomes(shorter), qPrintable(QStringLiteral("the bottom edge did not follow "
                                                                 "the pointer: %1 high")
                                                      .arg(serverGeometry(m_window).height())));
}

QTEST_GUILESS_MAIN(TestRealScale)
#include "tst_realscale.moc"
