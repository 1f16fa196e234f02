// The side bar on a desktop of two monitors, side by side or one above the other: it docks at the
// top edge of the monitor that holds it, takes its height from that monitor, and its dialogs
// and message boxes open in the middle of that monitor. The monitors come from the offscreen
// platform's configuration file; LINKBAR_TEST_MONITORS names the layout ("side" or "stacked").
#include "support/SideBarFixture.h"
#include "ui/Fonts.h"
#include "ui/ScreenCentring.h"
#include "ui/Unit1.h"
#include "ui/add.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using testsupport::SideBarFixture;
using testsupport::SideBarOptions;

namespace {

// The primary monitor, 1024 × 768, and a second one of another height beside it or below it.
QRect firstMonitor()
{
    return QRect(0, 0, 1024, 768);
}

QRect secondMonitor()
{
    if (qEnvironmentVariable("LINKBAR_TEST_MONITORS") == QLatin1String("stacked"))
        return QRect(0, 768, 1280, 900);
    return QRect(1024, 0, 1280, 900);
}

QByteArray screenConfig()
{
    auto screen = [](const char* name, const QRect& r) {
        return QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
            .arg(QLatin1String(name))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    };
    return QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
                              "screens": [%1, %2]})")
        .arg(screen("first", firstMonitor()), screen("second", secondMonitor()))
        .toUtf8();
}

} // namespace

class TestMonitors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void docksAtTheTopOfItsMonitor_data();
    void docksAtTheTopOfItsMonitor();
    void heightFromItsMonitor();
    void dialogsOnTheBarsMonitor_data();
    void dialogsOnTheBarsMonitor();
};

void TestMonitors::initTestCase()
{
    linkbar::ui::installFontSubstitutions();
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::screens().at(1)->geometry(), secondMonitor());
}

void TestMonitors::docksAtTheTopOfItsMonitor_data()
{
    QTest::addColumn<bool>("onTheSecond");
    QTest::addColumn<int>("top"); // from the monitor's top edge
    QTest::addColumn<bool>("docks");
    QTest::newRow("second monitor, top 10") << true << 10 << true;
    QTest::newRow("second monitor, top 21") << true << 21 << false;
    QTest::newRow("first monitor, top 10") << false << 10 << true;
    QTest::newRow("first monitor, top 21") << false << 21 << false;
}

void TestMonitors::docksAtTheTopOfItsMonitor()
{
    QFETCH(bool, onTheSecond);
    QFETCH(int, top);
    QFETCH(bool, docks);

    const QRect monitor = onTheSecond ? secondMonitor() : firstMonitor();
    const QPoint away = monitor.bottomRight() - QPoint(5, 5);
    QCursor::setPos(away);
    SideBarFixture fx(SideBarOptions().noDataFiles().noDialogs());
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    const int left = monitor.left() + 100;
    const int height = fx.bar->height();
    fx.bar->move(left, monitor.top() + top);

    if (!docks) {
        QTest::qWait(300);
        QCOMPARE(fx.bar->geometry(), QRect(left, monitor.top() + top, 152, height));
        return;
    }
    // Hidden: the strip at the top edge of the bar's own monitor, nothing on the one above.
    const QRect strip(left, monitor.top(), 152, 5);
    QTRY_COMPARE(fx.bar->geometry(), strip);
    QVERIFY(fx.bar->hiddenAtTheEdge());
    QCursor::setPos(left + 20, monitor.top() + 2);
    QTRY_COMPARE(fx.bar->geometry(), QRect(left, monitor.top(), 152, height));
    QCursor::setPos(away);
    QTRY_COMPARE(fx.bar->geometry(), strip);
}

// Restoring the height by a right click on the bottom strip uses the height of the bar's monitor.
void TestMonitors::heightFromItsMonitor()
{
    SideBarFixture fx(SideBarOptions().noDataFiles().noDialogs());
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    // Started on the primary monitor, with its height.
    QCOMPARE(fx.bar->height(), firstMonitor().height() - 100);
    const QPoint there = secondMonitor().topLeft() + QPoint(100, 50);
    fx.bar->move(there);
    // The window system has it there.
    QTRY_COMPARE(fx.bar->windowHandle()->position(), there);
    const QPoint on = fx.bar->Panel3->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, on, fx.bar->Panel3->mapToGlobal(on), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(fx.bar->Panel3, &event);
    }
    QCOMPARE(fx.bar->height(), secondMonitor().height() - 100);
}

void TestMonitors::dialogsOnTheBarsMonitor_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("barHidden");
    QTest::newRow("Add dialog") << "Form2" << false;
    QTest::newRow("message box") << "box" << false;
    QTest::newRow("message box, bar hidden at the top edge") << "box" << true;
}

void TestMonitors::dialogsOnTheBarsMonitor()
{
    QFETCH(QString, window);
    QFETCH(bool, barHidden);

    QCursor::setPos(firstMonitor().center());
    SideBarFixture fx(SideBarOptions().noDataFiles().noDialogs());
    QVERIFY(QTest::qWaitForWindowExposed(fx.bar.get()));
    fx.bar->move(secondMonitor().topLeft() + QPoint(100, barHidden ? 10 : 50));
    if (barHidden)
        QTRY_VERIFY(fx.bar->hiddenAtTheEdge());

    linkbar::ui::TForm2 form2(fx.bar.get());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("?"),
                    QMessageBox::Ok, fx.bar.get());
    new linkbar::ui::ScreenCentring(&box);
    QWidget* shown = window == QLatin1String("Form2") ? static_cast<QWidget*>(&form2) : &box;
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QPoint centre = shown->frameGeometry().center();
    QVERIFY2(qAbs(centre.x() - secondMonitor().center().x()) <= 2 &&
                 qAbs(centre.y() - secondMonitor().center().y()) <= 2,
             qPrintable(QStringLiteral("centred at %1,%2").arg(centre.x()).arg(centre.y())));
    shown->hide();
}

int main(int argc, char** argv)
{
    // The monitors are the offscreen platform's, from a configuration file.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(screenConfig()) != screenConfig().size())
        qFatal("cannot write the screen configuration");
    file.close();
    const QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
    QList<char*> args(argv, argv + argc);
    char platformOption[] = "-platform";
    args.insert(1, platformOption);
    args.insert(2, const_cast<char*>(platform.constData()));
    int count = int(args.size());
    QApplication app(count, args.data());
    TestMonitors test;
    return QTest::qExec(&test, count, args.data());
}

#include "tst_monitors.moc"
