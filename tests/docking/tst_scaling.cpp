// The side bar on screens of other scales: every size it gives is a size on a 96-dpi screen,
// which the window system multiplies by the screen's scale, whether the desktop sets the scale
// (its DPI) or the user forces one (QT_SCALE_FACTOR). A scale is fixed once the application
// exists, so each row starts this program again on an offscreen screen of its own and reads
// back what the side bar measured there.
#include "support/InkHeight.h"
#include "support/SideBarFixture.h"
#include "ui/AppIcon.h"
#include "ui/DesktopScale.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <cstdio>

using testsupport::SideBarFixture;
using testsupport::SideBarOptions;

namespace {

const char kMeasureOption[] = "--measure";

// The child: a side bar on the screen the environment describes, measured, one "name=value"
// line a figure. Sizes are in logical pixels unless named "...Pixels" (screen pixels).
int measure(int argc, char** argv)
{
    linkbar::ui::followDesktopScale();
    QApplication app(argc, argv);
    linkbar::ui::installFontSubstitutions();
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomLeft() + QPoint(5, -5));
    SideBarFixture fx(SideBarOptions().noDialogs());
    linkbar::ui::Tlinkbarfrm& bar = *fx.bar;
    if (!QTest::qWaitForWindowExposed(&bar))
        return 1;

    QStringList figures;
    auto report = [&](const char* name, const QVariant& value) {
        figures << QLatin1String(name) + QLatin1Char('=') + value.toString();
    };
    const qreal ratio = bar.devicePixelRatioF();
    report("ratio", ratio);
    report("screenHeight", QGuiApplication::primaryScreen()->geometry().height());
    report("width", bar.width());
    report("height", bar.height());
    report("widthPixels", bar.grab().width());
    const QImage title = bar.Panel1->grab().toImage();
    report("titlePixels", testsupport::inkHeight(title, title.rect()));
    const QToolButton* button = bar.ToolButton1;
    report("toolPicturePixels", button->icon().pixmap(button->iconSize(), ratio).width());
    const QModelIndex first = fx.tree->model()->index(0, 0);
    report("treePicturePixels",
           first.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(16, 16), ratio).width());
    report("aboutPicturePixels", linkbar::ui::programIcon().width());
    bar.ToolButton6Click();
    report("wideWidth", bar.width());
    report("wideWidthPixels", bar.grab().width());
    bar.ToolButton6Click();

    // Docking, with the pointer away: the lowest top that still docks, and what stays in sight.
    const int left = bar.x();
    auto hides = [&](int top) {
        bar.move(left, top);
        return QTest::qWaitFor([&] { return bar.y() < top; }, 500);
    };
    int distance = -1;
    for (int top = 18; top <= 22 && hides(top); ++top)
        distance = top;
    report("dockDistance", distance);
    report("stripInSight", hides(10) ? bar.y() + bar.height() : -1);
    // The pointer on the last row of the strip brings it back.
    QCursor::setPos(left + 20, bar.y() + bar.height() - 1);
    report("stripBringsBack",
           QTest::qWaitFor([&] { return bar.y() == 0 && !bar.hiddenAtTheEdge(); }, 2000) ? 1 : 0);

    std::fputs(qPrintable(figures.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

// An offscreen screen of 1024 × 768 pixels whose desktop is set to `dpi`, as a configuration
// file for Qt's offscreen platform.
QString screenConfiguration(const QTemporaryDir& dir, int dpi)
{
    const QString path = dir.filePath(QStringLiteral("screen%1.json").arg(dpi));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen configuration");
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0,
        "width": 1024, "height": 768, "logicalDpi": %1, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(dpi)
                   .toUtf8());
    return path;
}

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

private slots:
    void sizesFollowTheScale_data();
    void sizesFollowTheScale();

private:
    QTemporaryDir m_dir;
};

void TestScaling::sizesFollowTheScale_data()
{
    QTest::addColumn<int>("dpi");         // the desktop's setting
    QTest::addColumn<QString>("forced");  // variables the user sets, "NAME=value ..."
    QTest::addColumn<double>("ratio");    // screen pixels to the pixel
    QTest::addColumn<int>("widthPixels"); // the side bar's width, and in wide mode
    QTest::addColumn<int>("wideWidthPixels");
    QTest::addColumn<int>("picturePixels");  // a 16-pixel picture (tree, tool bar)
    QTest::addColumn<int>("aboutPixels");    // the 32-pixel picture in Help and About
    QTest::addColumn<int>("titleMinPixels"); // the title's letters, at least this high

    // The same side bar in every row: 152 pixels wide (304 wide), docking at a top of 20 or less,
    // hidden with 5 pixels in sight; on the screen each of these is multiplied by the ratio.
    // clang-format off
    //                                            dpi    forced                                          ratio   width  wide   pict  about title
    QTest::newRow("QT_SCALE_FACTOR 1")         <<  96 << "QT_SCALE_FACTOR=1"                          << 1.0  << 152 << 304 << 16 << 32 << 9;
    QTest::newRow("QT_SCALE_FACTOR 1.25")      <<  96 << "QT_SCALE_FACTOR=1.25"                       << 1.25 << 190 << 380 << 20 << 40 << 11;
    QTest::newRow("QT_SCALE_FACTOR 1.5")       <<  96 << "QT_SCALE_FACTOR=1.5"                        << 1.5  << 228 << 456 << 24 << 48 << 14;
    QTest::newRow("QT_SCALE_FACTOR 2")         <<  96 << "QT_SCALE_FACTOR=2"                          << 2.0  << 304 << 608 << 32 << 64 << 18;
    // The desktop's own scale, fractions kept (no rounding to a whole factor).
    QTest::newRow("desktop at 125 %")          << 120 << ""                                           << 1.25 << 190 << 380 << 20 << 40 << 11;
    QTest::newRow("desktop at 150 %")          << 144 << ""                                           << 1.5  << 228 << 456 << 24 << 48 << 14;
    QTest::newRow("desktop at 200 %")          << 192 << ""                                           << 2.0  << 304 << 608 << 32 << 64 << 18;
    // What the user says goes.
    QTest::newRow("200 %, scale forced down")  << 192 << "QT_SCALE_FACTOR=0.5"                        << 1.0  << 152 << 304 << 16 << 32 << 9;
    QTest::newRow("150 %, rounded by choice")  << 144 << "QT_SCALE_FACTOR_ROUNDING_POLICY=Round"      << 2.0  << 304 << 608 << 32 << 64 << 18;
    QTest::newRow("200 %, scaling off")        << 192 << "QT_ENABLE_HIGHDPI_SCALING=0"                << 1.0  << 152 << 304 << 16 << 32 << 9;
    // clang-format on
}

void TestScaling::sizesFollowTheScale()
{
    QFETCH(int, dpi);
    QFETCH(QString, forced);
    QFETCH(double, ratio);
    QFETCH(int, widthPixels);
    QFETCH(int, wideWidthPixels);
    QFETCH(int, picturePixels);
    QFETCH(int, aboutPixels);
    QFETCH(int, titleMinPixels);

    QVERIFY(m_dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + screenConfiguration(m_dir, dpi));
    for (const QString& setting : forced.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kMeasureOption)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    qInfo("%s", qPrintable(out.simplified()));
    QHash<QString, QString> figures;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('=')))
            figures.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    const auto figure = [&](const char* name) {
        const QString value = figures.value(QLatin1String(name));
        if (value.isEmpty())
            qWarning("the side bar did not report %s", name);
        return value.toInt();
    };

    QCOMPARE(figures.value(QStringLiteral("ratio")).toDouble(), ratio);
    // The sizes the side bar gives, the same on every screen.
    QCOMPARE(figure("width"), 152);
    QCOMPARE(figure("wideWidth"), 304);
    QCOMPARE(figure("height"), figure("screenHeight") - 100);
    QCOMPARE(figure("dockDistance"), 20);
    QCOMPARE(figure("stripInSight"), 5);
    QCOMPARE(figure("stripBringsBack"), 1);
    // What they are on the screen.
    QCOMPARE(figure("screenHeight"), qRound(768 / ratio));
    QCOMPARE(figure("widthPixels"), widthPixels);
    QCOMPARE(figure("wideWidthPixels"), wideWidthPixels);
    QCOMPARE(figure("toolPicturePixels"), picturePixels);
    QCOMPARE(figure("treePicturePixels"), picturePixels);
    QCOMPARE(figure("aboutPicturePixels"), aboutPixels);
    QVERIFY2(figure("titlePixels") >= titleMinPixels,
             qPrintable(figures.value(QStringLiteral("titlePixels"))));
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kMeasureOption) == 0)
        return measure(argc, argv);
    QCoreApplication app(argc, argv);
    TestScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
