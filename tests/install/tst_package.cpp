// The Debian package of this build: made with cpack, unpacked without installing it, and the
// unpacked program run in an X server of its own against a new home folder, where it must find
// its installed help and keep its data in ~/.local/share/linkbar.
#include "app/XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

const QString kAppId = QStringLiteral(APP_ID);

// The files under `root`, as paths relative to it.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packageContents();
    void unpackedProgramKeepsDataInTheHomeFolder();

private:
    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root; // the unpacked package
};

void TestPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A test run makes the package once for all window managers; run alone, the test makes it.
    QString out = qEnvironmentVariable("LINKBAR_TEST_PACKAGE_DIR");
    Run cpack;
    if (out.isEmpty()) {
        out = m_dir.filePath(QStringLiteral("out"));
        cpack = run(
            QStringLiteral("cpack"),
            {"-G", "DEB", "--config", QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), "-B", out},
            {}, 300000);
        QVERIFY2(cpack.ok(), qPrintable(cpack.out + cpack.err));
    }

    const Run arch = run(QStringLiteral("dpkg"), {"--print-architecture"});
    QVERIFY(arch.ok());
    // Debian's own naming: package_version_architecture.deb.
    m_deb = QDir(out).filePath(QStringLiteral("linkbar_" PACKAGE_VERSION "_") + arch.out +
                               QStringLiteral(".deb"));
    QVERIFY2(QFile::exists(m_deb), qPrintable(cpack.out));

    m_root = m_dir.filePath(QStringLiteral("root"));
    QVERIFY(run(QStringLiteral("dpkg-deb"), {"-x", m_deb, m_root}).ok());
}

void TestPackage::packageContents()
{
    const QStringList files = filesUnder(m_root);
    QStringList expected = {
        "usr/bin/linkbar",
        "usr/share/applications/" + kAppId + ".desktop",
        "usr/share/metainfo/" + kAppId + ".metainfo.xml",
        "usr/share/krunner/dbusplugins/" + kAppId + ".desktop",
        "usr/share/gnome-shell/search-providers/" + kAppId + ".search-provider.ini",
        "usr/share/linkbar/help/简介.htm",
    };
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128"})
        expected << QStringLiteral("usr/share/icons/hicolor/%1/apps/%2.png")
                        .arg(QLatin1String(size), kAppId);
    for (const QString& file : expected)
        QVERIFY2(files.contains(file), qPrintable(file + " is missing from " + files.join(' ')));
    // Nothing starts a side bar from the desktop's search.
    QVERIFY(!files.contains(QStringLiteral("usr/share/dbus-1/services/") + kAppId +
                            QStringLiteral(".service")));
    // A packaged program is never portable.
    QVERIFY(!files.contains(QStringLiteral("usr/bin/.portable")));

    // The libraries it links are its dependencies, and so is the SQLite driver plugin that
    // reads Firefox's bookmarks.
    const Run depends = run(QStringLiteral("dpkg-deb"), {"-f", m_deb, "Depends"});
    QVERIFY(depends.ok());
    for (const char* library : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6network6",
                                "libqt6dbus6", "libqt6sql6-sqlite"})
        QVERIFY2(depends.out.contains(QLatin1String(library)), qPrintable(depends.out));

    // Each icon is the size its folder says.
    const QImage icon(m_root + QStringLiteral("/usr/share/icons/hicolor/48x48/apps/") + kAppId +
                      QStringLiteral(".png"));
    QCOMPARE(icon.size(), QSize(48, 48));
}

void TestPackage::unpackedProgramKeepsDataInTheHomeFolder()
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Favorites")));
    QProcessEnvironment env = programEnvironment(home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    // The desktop's opener, standing in: it writes down what it is asked to open. Its MIME
    // query knows no viewer for compiled help files.
    const QString opened = m_dir.filePath(QStringLiteral("opened"));
    const QString fakeBin = m_dir.filePath(QStringLiteral("fakebin"));
    QVERIFY(QDir().mkpath(fakeBin));
    writeFile(fakeBin + QStringLiteral("/xdg-open"),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened.toUtf8() + "'\n");
    writeFile(fakeBin + QStringLiteral("/xdg-mime"), "#!/bin/sh\nexit 0\n");
    for (const char* name : {"/xdg-open", "/xdg-mime"})
        QVERIFY(QFile::setPermissions(fakeBin + QLatin1String(name),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    env.insert(QStringLiteral("PATH"), fakeBin + QLatin1Char(':') + env.value("PATH"));

    QProcess bar;
    bar.setProcessEnvironment(env);
    bar.setProcessChannelMode(QProcess::ForwardedChannels);
    bar.start(m_root + QStringLiteral("/usr/bin/linkbar"), {});
    QVERIFY(bar.waitForStarted());
    auto stop = qScopeGuard([&] {
        if (bar.state() != QProcess::NotRunning) {
            bar.kill();
            bar.waitForFinished();
        }
    });

    // The first start made the data folder: an empty book, and no error box before the bar.
    const QString window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    QVERIFY2(waitForWindow(QStringLiteral("^Linkbar$"), 0).isEmpty(),
             "an error box appeared at the first start");

    // The desktop entry names the window's class, so the menu's launcher and the window meet.
    const QSettings entry(m_root + QStringLiteral("/usr/share/applications/") + kAppId +
                              QStringLiteral(".desktop"),
                          QSettings::IniFormat);
    const QString wmClass = entry.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString();
    QVERIFY(!wmClass.isEmpty());
    const Run xprop = run(QStringLiteral("xprop"), {"-id", window, "WM_CLASS"});
    QVERIFY(xprop.ok());
    QVERIFY2(xprop.out.endsWith(QStringLiteral(", \"") + wmClass + QLatin1Char('"')),
             qPrintable(xprop.out));

    // "帮助" opens the installed introduction in the browser.
    QVERIFY(focus(window));
    QVERIFY(keys({"F1"}));
    const QString about = waitForWindow(QStringLiteral("^帮助与关于$"));
    QVERIFY2(!about.isEmpty(), "the Help and About dialog did not appear");
    QVERIFY(focus(about));
    QVERIFY(keys({"Tab", "Tab", "Return"}));
    const QString page =
        QUrl::fromLocalFile(m_root + QStringLiteral("/usr/share/linkbar/help/简介.htm"))
            .toString(QUrl::FullyEncoded);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(opened), page.toUtf8() + '\n', 10000);
    QVERIFY(keys({"Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^帮助与关于$"), 0).isEmpty(), 10000);

    // A new category, then Exit and Yes.
    QVERIFY(focus(window));
    QVERIFY(keys({"ctrl+f"}));
    const QRect at = serverGeometry(window);
    QVERIFY(clickAt(exitButton(at)).ok());
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save question did not appear");
    QVERIFY(focus(question));
    QVERIFY(keys({"Return"}));
    QVERIFY2(bar.state() == QProcess::NotRunning || bar.waitForFinished(20000),
             "the program did not end");
    QCOMPARE(bar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bar.exitCode(), 0);

    const QString data = home + QStringLiteral("/.local/share/linkbar/");
    QCOMPARE(readFile(data + QStringLiteral("eadress.ead")),
             toAnsi(QStringLiteral("IE收藏夹\r\n新建分类\r\n")));
    QCOMPARE(readFile(data + QStringLiteral("urlmail.ead")),
             toAnsi(QStringLiteral("IE收藏夹\r\n新建分类\r\n")));
    // Nothing was written beside the program.
    QCOMPARE(QDir(m_root + QStringLiteral("/usr/bin")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("linkbar")});
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
