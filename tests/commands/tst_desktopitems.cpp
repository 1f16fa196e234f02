// The side bar's check items for the desktop: "登录时启动" writes or removes the desktop's
// autostart entry and shows what it finds there each time the menu opens; "在桌面搜索中显示"
// keeps its choice in linkbar.ini and takes the side bar off the session bus or puts it back.
#include "support/Files.h"
#include "support/SideBarFixture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

class TestDesktopItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startAtLogin();
    void startAtLoginShowsTheDisk_data();
    void startAtLoginShowsTheDisk();
    void startAtLoginFailure();
    void desktopSearchItem();

private:
    QString entryPath() const
    {
        return m_config.filePath(QStringLiteral("autostart/org.example.linkbar.desktop"));
    }
    // The menu opens: its items show the desktop's settings as they are now.
    static void openMenu(SideBarFixture& fx) { emit fx.bar->PopupMenu1->aboutToShow(); }

    QTemporaryDir m_config;
};

void TestDesktopItems::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // No session bus: the desktop's search is never offered to a real desktop from here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
}

void TestDesktopItems::init()
{
    QDir(m_config.filePath(QStringLiteral("autostart"))).removeRecursively();
    QFile::remove(m_config.filePath(QStringLiteral("autostart")));
}

void TestDesktopItems::startAtLogin()
{
    SideBarFixture fx;
    QAction* item = fx.bar->N21;
    QCOMPARE(item->text(), QStringLiteral("登录时启动"));
    QVERIFY(item->isCheckable());
    QVERIFY(item->isVisible());
    QVERIFY(!item->isChecked());

    // On: a desktop entry that starts this copy by its own path.
    item->trigger();
    QVERIFY(item->isChecked());
    const QByteArray entry = readFile(entryPath());
    QVERIFY2(entry.startsWith("[Desktop Entry]\nType=Application\n"), entry.constData());
    const QByteArray exec = "\nExec=\"" + QFile::encodeName(fx.programFile("linkbar")) + "\"\n";
    QVERIFY2(entry.contains(exec), entry.constData());
    QVERIFY(entry.contains("\nX-GNOME-Autostart-enabled=true\n"));

    // Off: the entry is gone.
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!QFile::exists(entryPath()));
    QVERIFY(fx.boxes.shown.isEmpty());
}

void TestDesktopItems::startAtLoginShowsTheDisk_data()
{
    QTest::addColumn<QByteArray>("entry"); // "<none>" for no file
    QTest::addColumn<bool>("checked");

    QTest::newRow("no entry") << QByteArray("<none>") << false;
    QTest::newRow("an entry of the desktop's settings")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=linkbar\n") << true;
    QTest::newRow("turned off in the desktop's settings")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=linkbar\nHidden=true\n") << false;
}

void TestDesktopItems::startAtLoginShowsTheDisk()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, checked);

    SideBarFixture fx;
    QVERIFY(QDir().mkpath(m_config.filePath(QStringLiteral("autostart"))));
    writeFile(entryPath(), "[Desktop Entry]\nExec=linkbar\n");
    openMenu(fx);
    QVERIFY(fx.bar->N21->isChecked());
    if (entry == "<none>")
        QVERIFY(QFile::remove(entryPath()));
    else
        writeFile(entryPath(), entry);
    openMenu(fx);
    QCOMPARE(fx.bar->N21->isChecked(), checked);
}

// The autostart folder cannot be made (a file stands there): the error box says which file,
// and the item stays off.
void TestDesktopItems::startAtLoginFailure()
{
    writeFile(m_config.filePath(QStringLiteral("autostart")), "not a folder");
    SideBarFixture fx;
    fx.bar->N21->trigger();
    QVERIFY(!fx.bar->N21->isChecked());
    QCOMPARE(fx.boxes.shown,
             QStringList{QStringLiteral("error: Cannot create file %1.").arg(entryPath())});
}

void TestDesktopItems::desktopSearchItem()
{
    SideBarFixture fx(SideBarOptions().desktopSearch());
    QAction* item = fx.bar->N22;
    QCOMPARE(item->text(), QStringLiteral("在桌面搜索中显示"));
    QVERIFY(item->isCheckable());
    QVERIFY(item->isVisible());
    // On by default.
    QVERIFY(item->isChecked());
    const auto kept = [&] {
        const QSettings ini(fx.programFile(QStringLiteral("linkbar.ini")), QSettings::IniFormat);
        return ini.value(QStringLiteral("Desktop/Search")).toString();
    };
    item->trigger();
    QVERIFY(!item->isChecked());
    QCOMPARE(kept(), QStringLiteral("false"));
    QVERIFY(!fx.desktopSearch->isOn());
    item->trigger();
    QVERIFY(item->isChecked());
    QCOMPARE(kept(), QStringLiteral("true"));

    // Without the service the item is not offered.
    SideBarFixture without;
    QVERIFY(!without.bar->N22->isVisible());
}

QTEST_MAIN(TestDesktopItems)
#include "tst_desktopitems.moc"
