// The real program in a real X server: started from a folder of its own with data files,
// found on the screen, photographed, and closed through its Exit button and the save prompt.
#include "platform/TextCodec.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using linkbar::platform::toAnsi;

namespace {

const char kTreeFile[] = "常用网站\r\n\t新浪网\r\n\t百度\r\n邮件\r\n\t张三\r\n";
const char kAddressFile[] = "常用网站\r\nhttp://www.sina.com.cn\r\nhttp://www.baidu.com\r\n"
                            "邮件\r\nmailto:zhangsan@example.com\r\n";

struct Run
{
    bool ok = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
        int timeoutMs = 15000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ok = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Run xdotool(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args);
}

// The first window whose title matches, waiting for it to appear.
QString waitForWindow(const QString& titlePattern, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const Run r = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), titlePattern});
        if (r.ok && r.exitCode == 0 && !r.out.isEmpty())
            return r.out.split(QLatin1Char('\n')).first();
        QTest::qWait(200);
    }
    return QString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QProcessEnvironment environmentWithout(const QStringList& names)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names)
        env.remove(name);
    return env;
}

} // namespace

class TestRealWindow : public QObject
{
    Q_OBJECT

private slots:
    void sideBarOnTheScreen();
    void noDisplay();
};

void TestRealWindow::sideBarOnTheScreen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("eadress.ead")),
                      toAnsi(QString::fromUtf8(kTreeFile))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("urlmail.ead")),
                      toAnsi(QString::fromUtf8(kAddressFile))));
    const QString favorites = dir.filePath(QStringLiteral("home/Favorites"));
    QVERIFY(QDir().mkpath(favorites));
    QVERIFY(writeFile(favorites + QStringLiteral("/Debian.url"), "[InternetShortcut]\r\n"));
    QVERIFY(writeFile(favorites + QStringLiteral("/Qt文档.url"), "[InternetShortcut]\r\n"));

    // The X server of this test, never a Wayland one; the Favorites folder of the fixture.
    QProcessEnvironment env = environmentWithout(
        {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_ENABLE_HIGHDPI_SCALING"});
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    QVERIFY(env.contains(QStringLiteral("DISPLAY")));

    QProcess bar;
    bar.setProcessEnvironment(env);
    bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bar.start(exe, {});
    QVERIFY(bar.waitForStarted());
    const QString window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");

    const Run screen = xdotool({QStringLiteral("getdisplaygeometry")});
    QVERIFY(screen.ok);
    const QStringList size = screen.out.split(QLatin1Char(' '));
    QCOMPARE(size.size(), 2);
    const int sw = size[0].toInt();
    const int sh = size[1].toInt();
    const int height = sh - 100;
    const int left = (sw - 152) / 2;
    const int top = (sh - height) / 2;

    const Run geometry = xdotool({QStringLiteral("getwindowgeometry"), window});
    QVERIFY(geometry.ok);
    const QRegularExpression shape(
        QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(geometry.out);
    QVERIFY2(m.hasMatch(), qPrintable(geometry.out));
    QCOMPARE(QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).toInt()),
             QRect(left, top, 152, height));
    if (sh == 768)
        QCOMPARE(top, 50);

    // Select an entry with the keyboard, so the picture shows an open category.
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).ok);
    QTest::qWait(300);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                     QStringLiteral("Down"), QStringLiteral("Down")})
                .ok);
    QTest::qWait(700);

    const QString shotPath = QStringLiteral(SCREENSHOT_PATH);
    QFile::remove(shotPath);
    const Run shot = run(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), shotPath});
    QVERIFY2(shot.ok && shot.exitCode == 0, qPrintable(shot.err));
    const QImage picture(shotPath);
    QVERIFY(!picture.isNull());
    const QColor strip(142, 173, 37);
    QCOMPARE(picture.pixelColor(left + 3, top + 3), strip);
    QCOMPARE(picture.pixelColor(left + 3, top + height - 4), strip);

    // The Exit button is the last of the six 25-pixel buttons under the title strip.
    const QString x = QString::number(left + 1 + 5 * 25 + 12);
    const QString y = QString::number(top + 26 + 12);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y,
                     QStringLiteral("click"), QStringLiteral("1")})
                .ok);
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save prompt did not appear");
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question}).ok);
    QTest::qWait(300);
    // Enter answers Yes: both files are written and the program ends.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
    QVERIFY2(bar.waitForFinished(20000), "the program did not end");
    QCOMPARE(bar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bar.exitCode(), 0);

    const QByteArray tree = readFile(dir.filePath(QStringLiteral("eadress.ead")));
    QCOMPARE(tree, toAnsi(QStringLiteral("IE收藏夹\r\n\tQt文档\r\n\tDebian\r\n")) +
                       toAnsi(QString::fromUtf8(kTreeFile)));
    const QByteArray addresses = readFile(dir.filePath(QStringLiteral("urlmail.ead")));
    QVERIFY(addresses.startsWith(
        toAnsi(QStringLiteral("IE收藏夹\r\n") + favorites + QStringLiteral("/Qt文档.url\r\n"))));
}

void TestRealWindow::noDisplay()
{
    const QProcessEnvironment env =
        environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const Run r = run(QStringLiteral(LINKBAR_EXE), {}, env);
    QVERIFY(r.ok);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("linkbar: no display found")), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("xvfb-run")));
}

QTEST_GUILESS_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
