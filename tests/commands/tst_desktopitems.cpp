// The side bar's check items for the desktop: "登录时启动" writes or removes the desktop's
// autostart entry and shows what it finds there each time the menu opens; "在桌面搜索中显示"
// keeps its choice in linkbar.ini and takes the side bar off the session bus or puts it back;
// "快捷键…" takes the side bar's own key combination in a dialog and keeps it in linkbar.ini, or
// where no program may hold one, says how the desktop's settings do it.
#include "support/Files.h"
#include "support/SideBarFixture.h"

#include <QAction>
#include <QApplication>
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
    void hotkeyItem_data();
    void hotkeyItem();
    void hotkeyOnWayland();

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

namespace {

// The combination linkbar.ini keeps, in its portable text.
QString keptHotkey(const SideBarFixture& fx)
{
    const QSettings ini(fx.programFile(QStringLiteral("linkbar.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("Desktop/Hotkey")).toString();
}

QString portable(QKeyCombination keys)
{
    return linkbar::platform::isNoKeys(keys) ? QString() : QKeySequence(keys).toString();
}

QKeyCombination combination(const QString& text)
{
    const QKeySequence keys = QKeySequence::fromString(text);
    return keys.isEmpty() ? QKeyCombination() : keys[0];
}

} // namespace

void TestDesktopItems::hotkeyItem_data()
{
    QTest::addColumn<QString>("old");   // what linkbar.ini holds at the start
    QTest::addColumn<QString>("taken"); // held by another program
    // In the dialog: "click:Name" clicks a button, anything else is pressed in the field.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("kept"); // held, and in linkbar.ini, afterwards
    QTest::addColumn<QStringList>("boxes");

    const QString k = QStringLiteral("Ctrl+Alt+K");
    QTest::newRow("a combination")
        << ""
        << "" << QStringList{"Ctrl+Alt+J", "Return"} << "Ctrl+Alt+J" << QStringList();
    QTest::newRow("the logo key") << ""
                                  << "" << QStringList{"Meta+Space", "Return"} << "Meta+Space"
                                  << QStringList();
    QTest::newRow("a function key by itself")
        << ""
        << "" << QStringList{"F9", "Return"} << "F9" << QStringList();
    QTest::newRow("the last one pressed")
        << ""
        << "" << QStringList{"Ctrl+Alt+J", "Ctrl+Shift+L", "Return"} << "Ctrl+Shift+L"
        << QStringList();
    QTest::newRow("a letter by itself types")
        << k << "" << QStringList{"J", "Return"} << k << QStringList();
    QTest::newRow("Shift and a letter types")
        << k << "" << QStringList{"Shift+J", "Return"} << k << QStringList();
    QTest::newRow("Backspace empties the field")
        << k << "" << QStringList{"Backspace", "Return"} << "" << QStringList();
    QTest::newRow("the clear button")
        << k << "" << QStringList{"click:ClearButton", "click:OkButton"} << "" << QStringList();
    QTest::newRow("Esc changes nothing")
        << k << "" << QStringList{"Ctrl+Alt+J", "Esc"} << k << QStringList();
    QTest::newRow("taken: the old one stays")
        << k << "Ctrl+Alt+H" << QStringList{"Ctrl+Alt+H", "Return"} << k
        << QStringList{"notice: 无法使用快捷键 Ctrl+Alt+H：它已被另一个程序占用。"
                       "仍使用原来的快捷键 Ctrl+Alt+K。"};
    QTest::newRow("taken, none before")
        << ""
        << "Ctrl+Alt+H" << QStringList{"Ctrl+Alt+H", "Return"} << ""
        << QStringList{"notice: 无法使用快捷键 Ctrl+Alt+H：它已被另一个程序占用。仍不设快捷键。"};
}

// The dialog takes a combination; the window system holds it and linkbar.ini keeps it, and the
// next start holds it again. One another program holds is refused in a box that names it.
void TestDesktopItems::hotkeyItem()
{
    QFETCH(QString, old);
    QFETCH(QString, taken);
    QFETCH(QStringList, steps);
    QFETCH(QString, kept);
    QFETCH(QStringList, boxes);

    SideBarOptions options;
    options.hotkey();
    if (!old.isEmpty())
        options.otherFile(QStringLiteral("linkbar.ini"),
                          "[Desktop]\nHotkey=" + old.toUtf8() + "\n");
    SideBarFixture fx(options);
    if (!taken.isEmpty())
        fx.hotkey.taken << combination(taken);
    fx.hotkeySetting->start();
    QCOMPARE(portable(fx.hotkey.held), old);
    QAction* item = fx.bar->N23;
    QCOMPARE(item->text(), QStringLiteral("快捷键…"));
    QVERIFY(item->isVisible());

    // The combination held does not reach the field while the dialog is open.
    QKeyCombination heldInTheDialog = fx.hotkey.held;
    fx.dialogs.onNext([&](QWidget* dialog) {
        heldInTheDialog = fx.hotkey.held;
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("click:")))
                QTest::mouseClick(dialog->findChild<QWidget*>(step.mid(6)), Qt::LeftButton);
            else
                QTest::keySequence(QApplication::focusWidget(), QKeySequence(step));
        }
    });
    item->trigger();
    QCOMPARE(fx.dialogs.driven, QStringList{QStringLiteral("HotkeyDialog")});
    QCOMPARE(heldInTheDialog, QKeyCombination());
    QCOMPARE(fx.boxes.shown, boxes);
    QCOMPARE(portable(fx.hotkey.held), kept);
    QCOMPARE(keptHotkey(fx), kept);

    // A press of it reaches the program.
    QSignalSpy pressed(fx.hotkeySetting.get(), &linkbar::ui::HotkeySetting::pressed);
    fx.hotkey.press();
    QCOMPARE(pressed.size(), kept.isEmpty() ? 0 : 1);

    // The next start holds what linkbar.ini keeps.
    RecordingHotkey next;
    linkbar::ui::HotkeySetting(fx.program.path(), next).start();
    QCOMPARE(portable(next.held), kept);
}

// Where no program may hold a combination, the item says what to do instead; nothing is held.
void TestDesktopItems::hotkeyOnWayland()
{
    SideBarFixture fx(SideBarOptions().hotkey());
    fx.hotkey.isAvailable = false;
    fx.bar->N23->trigger();
    QVERIFY(fx.dialogs.driven.isEmpty());
    QCOMPARE(
        fx.boxes.shown,
        QStringList{
            QStringLiteral("notice: 在 Wayland 会话中，程序不能自己占用快捷键。请在桌面的快捷键设置"
                           "中为下面的命令设一个快捷键，按它就会显示侧栏并打开筛选框：\n\n") +
            QCoreApplication::applicationFilePath() + QStringLiteral(" --search")});
    QCOMPARE(fx.hotkey.held, QKeyCombination());
    QCOMPARE(keptHotkey(fx), QString());

    // Without the service the item is not offered.
    SideBarFixture without;
    QVERIFY(!without.bar->N23->isVisible());
}

QTEST_MAIN(TestDesktopItems)
#include "tst_desktopitems.moc"
