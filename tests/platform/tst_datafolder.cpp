// Where the data files live: beside the program for a portable copy, otherwise in the user's
// data folder under the XDG base directories.
#include "platform/DataFolder.h"
#include "platform/linux/UserDataFolder.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;

namespace {

// The rows of choice() work with fixed paths and a made-up folder state, so their results can be
// written out in full.
const QString kProgram = QStringLiteral("/opt/linkbar/bin");
const QString kHome = QStringLiteral("/home/li");

} // namespace

// choice() feeds invented facts to chooseDataFolder(), programFolderAsFound() checks how
// inspectProgramFolder() gathers those facts from a real folder, and builtProgramIsPortable() asks
// about the running program itself. Qt Test pairs a slot with its rows by the _data suffix, so the
// two must be renamed together.
class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void programFolderAsFound_data();
    void programFolderAsFound();
    void builtProgramIsPortable();
};

// The rows fix this order: the program folder wins if it is writable and has the marker or data
// files. Otherwise an absolute XDG_DATA_HOME is used, then the home folder, and with neither the
// program folder again.
void TestDataFolder::choice_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("dataFiles");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdgDataHome"); // the variable as set; empty for unset
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");

    // Built by hand from the inputs: "/home/li" plus "/.local/share/linkbar" here, "/data/li" plus
    // "/linkbar" below.
    const QString local = QStringLiteral("/home/li/.local/share/linkbar");
    const QString xdg = QStringLiteral("/data/li/linkbar");
    QTest::newRow("marker") << true << false << true << "" << kHome << kProgram;
    QTest::newRow("data files") << false << true << true << "" << kHome << kProgram;
    QTest::newRow("marker and data files") << true << true << true << "" << kHome << kProgram;
    // A portable copy ignores the variable, which would otherwise give /data/li/linkbar.
    QTest::newRow("marker, XDG_DATA_HOME set")
        << true << false << true << "/data/li" << kHome << kProgram;
    QTest::newRow("marker, folder not writable") << true << false << false << "" << kHome << local;
    QTest::newRow("data files, folder not writable")
        << false << true << false << "/data/li" << kHome << xdg;
    // Being writable is not enough: without marker or data files the folder does not count as
    // portable.
    QTest::newRow("writable, nothing there") << false << false << true << "" << kHome << local;
    QTest::newRow("installed") << false << false << false << "" << kHome << local;
    QTest::newRow("installed, XDG_DATA_HOME set")
        << false << false << false << "/data/li" << kHome << xdg;
    // Paths are compared as text, so "/data/li/" must not end up as "/data/li//linkbar".
    QTest::newRow("XDG_DATA_HOME with a trailing slash")
        << false << false << false << "/data/li/" << kHome << xdg;
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << false << false << false << "data/li" << kHome << local;
    QTest::newRow("no home folder, XDG_DATA_HOME set") << false << false << false << "/data/li"
                                                       << "" << xdg;
    // Nowhere else to go: beside the program, where a save reports what fails.
    QTest::newRow("no home folder at all") << false << false << false << ""
                                           << "" << kProgram;
}

void TestDataFolder::choice()
{
    QFETCH(bool, marker);
    QFETCH(bool, dataFiles);
    QFETCH(bool, writable);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, home);
    QFETCH(QString, expected);

    platform::ProgramFolderState state;
    state.portableMarker = marker;
    state.holdsDataFiles = dataFiles;
    state.writable = writable;
    // The inner call turns the two settings into the user's folder and the outer one weighs it
    // against the program folder, so a failing row may come from either.
    QCOMPARE(
        platform::chooseDataFolder(kProgram, state, platform::userDataFolderFor(xdgDataHome, home)),
        expected);
}

void TestDataFolder::programFolderAsFound_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("dataFiles");

    QTest::newRow("empty") << QStringList{} << false << false;
    QTest::newRow("marker") << QStringList{".portable"} << true << false;
    QTest::newRow("tree file") << QStringList{"eadress.ead"} << false << true;
    QTest::newRow("address file") << QStringList{"urlmail.ead"} << false << true;
    QTest::newRow("only backups and help")
        << QStringList{"eadress.bak", "urlmail.bak", "Help.chm", "linkbar"} << false << false;
    // A folder named like a data file is not one.
    QTest::newRow("folder named eadress.ead") << QStringList{"eadress.ead/"} << false << false;
}

void TestDataFolder::programFolderAsFound()
{
    QFETCH(QStringList, files);
    QFETCH(bool, marker);
    QFETCH(bool, dataFiles);

    // Each row gets its own folder, deleted on return, so files of one row cannot count in the
    // next.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : files) {
        // A trailing slash asks for a folder: "eadress.ead/" loses its last character and becomes
        // the folder "eadress.ead".
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
        else
            testsupport::writeFile(dir.filePath(name), {});
    }
    const platform::ProgramFolderState state = platform::inspectProgramFolder(dir.path());
    QCOMPARE(state.portableMarker, marker);
    QCOMPARE(state.holdsDataFiles, dataFiles);
    QVERIFY(state.writable);
    // A folder that does not exist must count as not writable, or it could be chosen for saving.
    QVERIFY(!platform::inspectProgramFolder(dir.filePath(QStringLiteral("missing"))).writable);
}

// The build folder's programs (this test among them) are portable copies with their help.
void TestDataFolder::builtProgramIsPortable()
{
    // The result depends on where the test binary lies: the build must put the help page beside
    // it.
    const QString program = QCoreApplication::applicationDirPath();
    QCOMPARE(platform::dataFolder(), program);
    QCOMPARE(platform::bundledHelpFolder(), program);
    QVERIFY(QFile::exists(QDir(program).filePath(QStringLiteral("简介.htm"))));
}

// Creates the QCoreApplication that applicationDirPath() needs, without requiring a display.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
