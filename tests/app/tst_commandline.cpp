// The program's command line, run as a user runs it: with no display at all.
#include "XSession.h"
#include "platform/TextCodec.h"
#include "support/BrowserFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using linkbar::platform::toAnsi;
using namespace xsession;
using testsupport::fileNames;

namespace {

// No display of any kind: an option that tried to open a window would fail.
QProcessEnvironment noDisplay()
{
    // QT_QPA_PLATFORM has to go as well: an inherited value such as offscreen would let Qt open
    // windows without a display, and an option that wrongly opens one would still pass.
    return environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"});
}

} // namespace

// Each test starts the built program as its own process through run() and judges it by exit
// status, the two output streams and the files left on disk. A slot ending in _data fills a table,
// and QtTest calls the slot of the same name once for each row. The statuses follow one scheme: 0
// for success, 1 when the work failed or was done only in part, 2 for wrong arguments. Tests that
// need data files copy the program into a temporary folder first and put the files beside it.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void exportHtml();
    void exportWithoutDataFiles();
    void exportWithAPlantedJournal();
    void exportRefusals_data();
    void exportRefusals();
    void listBrowsers_data();
    void listBrowsers();
    void importBrowser();
    void importFailures_data();
    void importFailures();
    void importThroughLinks_data();
    void importThroughLinks();
};

void TestCommandLine::options_data()
{
    // The order of the columns must match the order of the << values in each row, and the names
    // must match the QFETCH calls in options(); a mismatch shows up only when the test runs.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of the standard output
    QTest::addColumn<bool>("usageOnErr");

    // Help that was asked for goes to the standard output with status 0, while usage printed after
    // a mistake goes to the error output with status 2; hence usageOnErr is false here.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: linkbar" << false;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "linkbar 2.01" << false;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << true;
    // QGuiApplication takes -platform and its value out of the argument list for itself. Status 2
    // requires that the program's own check of the arguments still sees them.
    QTest::newRow("a toolkit option is no option here")
        << QStringList{"-platform", "offscreen"} << 2 << "" << true;
    QTest::newRow("a file name alone") << QStringList{"book.html"} << 2 << "" << true;
    QTest::newRow("--export-html without its file")
        << QStringList{"--export-html"} << 2 << "" << true;
    QTest::newRow("--help with more") << QStringList{"--help", "--version"} << 2 << "" << true;
    // The commands for a key need the side bar's display; without one they say so and end.
    QTest::newRow("--show without a display") << QStringList{"--show"} << 1 << "" << false;
    // The arguments are right here, so the status is 1 and no usage is printed; only the missing
    // display stops the command.
    QTest::newRow("--search without a display")
        << QStringList{"--search", "bd"} << 1 << "" << false;
    // Also run without a display, yet status 2 is expected: the number of arguments is judged
    // before the display matters, or this row would end with 1.
    QTest::newRow("--show with more") << QStringList{"--show", "bd"} << 2 << "" << true;
    QTest::newRow("--search with two texts")
        << QStringList{"--search", "b", "d"} << 2 << "" << true;
}

void TestCommandLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(bool, usageOnErr);

    const Run r = run(QStringLiteral(LINKBAR_EXE), args, noDisplay());
    // A process that was stopped or never started has no meaningful exit status, so this comes
    // before the other checks.
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, status);
    // An empty value means that nothing at all may be printed. It needs its own branch because
    // startsWith() is true for every string when given an empty one.
    if (out.isEmpty())
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    else
        QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    // Compared in both directions: a row with false fails if usage appears on the error output.
    QCOMPARE(r.err.startsWith(QStringLiteral("Usage: linkbar")), usageOnErr);
}

void TestCommandLine::exportHtml()
{
    QTemporaryDir dir;
    // The program is copied so that it finds this test's data files beside it and not those of the
    // build folder. QFile::copy keeps the permissions, so the copy can be run.
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    // The two files run in step, line by line: a category stands without a tab and is repeated in
    // the address file, while an entry has a tab in the tree and its address on the same line of
    // the other file. The samples hold an ampersand in a name and in an address, and a Windows
    // path with a space and Chinese characters, since each of these must be escaped on export.
    testsupport::writeDataFiles(
        dir.path(), toAnsi(QStringLiteral("常用 & 网站\r\n\t新浪\r\n文件\r\n\t说明\r\n")),
        toAnsi(QStringLiteral("常用 & 网站\r\nhttp://www.sina.com.cn/?a=1&b=2\r\n"
                              "文件\r\nC:\\My Documents\\说明.txt\r\n")));
    const QString target = dir.filePath(QStringLiteral("out/bookmarks.html"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    const Run r = run(exe, {"--export-html", target}, noDisplay());
    QVERIFY(r.finished);
    // The error output is compared before the status, so that a failing run shows the program's
    // own message and not just a number.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString html = QString::fromUtf8(readFile(target));
    QVERIFY2(html.startsWith(QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("charset=UTF-8")));
    for (const char* expected :
         {"<DT><H3>常用 &amp; 网站</H3>",
          "<DT><A HREF=\"http://www.sina.com.cn/?a=1&amp;b=2\">新浪</A>", "<DT><H3>文件</H3>",
          "<DT><A HREF=\"file:///C:/My%20Documents/%E8%AF%B4%E6%98%8E.txt\">说明</A>"})
        QVERIFY2(html.contains(QString::fromUtf8(expected)), expected);
    // The data files are only read.
    QCOMPARE(readFile(dir.filePath(kTreeFile)),
             toAnsi(QStringLiteral("常用 & 网站\r\n\t新浪\r\n文件\r\n\t说明\r\n")));
}

void TestCommandLine::exportWithoutDataFiles()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    const QString target = dir.filePath(QStringLiteral("bookmarks.html"));
    const Run r = run(exe, {"--export-html", target}, noDisplay());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    // Both data files are missing, but the whole error output is one line, about the tree file.
    QCOMPARE(r.err, QStringLiteral("linkbar: Cannot open file eadress.ead\n"));
    // A failed export must not leave an empty or partial book behind.
    QVERIFY(!QFile::exists(target));
}

void TestCommandLine::exportWithAPlantedJournal()
{
    // A copy received with a journal that names files outside its folder: the export renames
    // nothing, and the journal is set aside.
    QTemporaryDir home;
    // The folder lies exactly two levels below home, so that ../../.bashrc in the journal leads to
    // the .bashrc written below.
    const QString folder = home.filePath(QStringLiteral("Downloads/linkbar"));
    QVERIFY(QDir().mkpath(folder));
    const QString exe = QDir(folder).filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    writeFile(home.filePath(QStringLiteral(".bashrc")), "the user's own\n");
    const QByteArray payload = "planted\n";
    writeFile(home.filePath(QStringLiteral(".bashrc.new")), payload);
    testsupport::writeDataFiles(folder, "A\r\n", "A\r\n");
    // The journal states the true size of the new file, 8 bytes for "planted\n", so that a wrong
    // size cannot be what makes the program refuse it.
    const QByteArray size = QByteArray::number(payload.size());
    // Between the heading and "end", each line holds a size, the file to rename and its new name,
    // separated by tabs. The same rename is listed twice, first with relative names and then with
    // absolute ones, so that both ways out of the folder are covered.
    writeFile(QDir(folder).filePath(QStringLiteral("eadress.ead.journal")),
              "linkbar commit\n" + size + "\t../../.bashrc.new\t../../.bashrc\n" + size + "\t" +
                  QFile::encodeName(home.filePath(QStringLiteral(".bashrc.new"))) + "\t" +
                  QFile::encodeName(home.filePath(QStringLiteral(".bashrc"))) + "\nend\n");

    const Run r =
        run(exe, {"--export-html", home.filePath(QStringLiteral("out.html"))}, noDisplay());
    QVERIFY(r.finished);
    // The refused journal does not stop the export, which reads the data files as they are.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(home.filePath(QStringLiteral(".bashrc"))), QByteArray("the user's own\n"));
    QCOMPARE(readFile(home.filePath(QStringLiteral(".bashrc.new"))), payload);
    QCOMPARE(readFile(QDir(folder).filePath(kTreeFile)), QByteArray("A\r\n"));
    QCOMPARE(readFile(QDir(folder).filePath(kAddressFile)), QByteArray("A\r\n"));
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("eadress.ead.journal"))));
    // The end of the new name is chosen by the program, hence the pattern. Exactly one match, with
    // the old name gone, shows that the journal was renamed once and not deleted.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("eadress.ead.journal.rejected-*")}).size(),
             qsizetype(1));
}

void TestCommandLine::exportRefusals_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QString>("target"); // what is there beforehand: none, file, pipe, folder, link
    QTest::addColumn<int>("status");
    // %1 stands for the target's path, which is known only once exportRefusals() has made its
    // temporary folder.
    QTest::addColumn<QString>("error"); // the start of the error output
    QTest::addColumn<bool>("written");  // the target holds the book afterwards

    const QByteArray tree = "A\r\n\ta1\r\n";
    const QByteArray addresses = "A\r\nhttp://a1\r\n";
    QTest::newRow("a file is replaced") << tree << addresses << "file" << 0 << "" << true;
    QTest::newRow("a pipe stays") << tree << addresses << "pipe" << 1
                                  << "linkbar: %1 is not a regular file" << false;
    QTest::newRow("a folder stays")
        << tree << addresses << "folder" << 1 << "linkbar: %1 is not a regular file" << false;
    // (A link to a pipe, not to a real device: should the check ever fail, a test run as the
    // superuser would replace the device.)
    QTest::newRow("a link to a pipe stays")
        << tree << addresses << "link" << 1 << "linkbar: %1 is not a regular file" << false;
    // The length 12 is needed because a QByteArray built from a plain literal would end at the
    // NUL: 8 bytes for the first two lines, the NUL, then 3 for "B\r\n". Status 1 goes together
    // with a written book: what could be read is exported, and the user is told that it is not
    // all.
    QTest::newRow("a NUL in the tree file")
        << QByteArray("A\r\n\ta1\r\n\0B\r\n", 12) << QByteArray("A\r\nhttp://a1\r\nB\r\n") << "none"
        << 1 << "linkbar: the data files were not read whole" << true;
    // Three lines in the tree stand against two in the address file, so a2 has no address.
    // Category A must still reach the book.
    QTest::newRow("fewer address lines than nodes")
        << QByteArray("A\r\n\ta1\r\n\ta2\r\n") << addresses << "none" << 1
        << "linkbar: the data files were not read whole" << true;
}

void TestCommandLine::exportRefusals()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    testsupport::writeDataFiles(dir.path(), tree, addresses);
    const QString path = dir.filePath(QStringLiteral("out.html"));
    if (target == "file")
        writeFile(path, "old");
    else if (target == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (target == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (target == "link") {
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        // The link needs an existing pipe at its end; a dangling link would be a different case.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, path));
    }

    const Run r = run(exe, {"--export-html", path}, noDisplay());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, status);
    // As with the standard output in options(), an empty value demands silence, which startsWith()
    // could not check.
    if (error.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.startsWith(QString(error).replace(QStringLiteral("%1"), path)),
                 qPrintable(r.err));
    // (A pipe is never read here: that would wait for a writer.)
    if (target == "file" || target == "none")
        QCOMPARE(readFile(path).contains("<DT><H3>A</H3>"), written);
    // QFileInfo only asks for the file's type and does not open the pipe, so this check cannot
    // block.
    if (target == "pipe")
        QVERIFY(!QFileInfo(path).isFile() && QFileInfo(path).exists());
    if (target == "folder")
        QVERIFY(QFileInfo(path).isDir());
    // Both ends are checked: the link must not have been replaced by a file, nor the pipe it leads
    // to.
    if (target == "link")
        QVERIFY(QFileInfo(path).isSymLink() &&
                !QFileInfo(dir.filePath(QStringLiteral("pipe"))).isFile());
#else
    QSKIP("pipes and devices are Unix files");
#endif
}

namespace {

// A home folder with Firefox (one profile) and Chromium (Default), the sample links in each.
void makeBrowsersHome(const QString& home)
{
    testsupport::makeFirefoxProfile(home + QStringLiteral("/.mozilla/firefox/p.default"));
    // The entry gives the profile's shown name and its folder relative to profiles.ini;
    // listBrowsers() expects 默认 and p.default back.
    writeFile(home + QStringLiteral("/.mozilla/firefox/profiles.ini"),
              testsupport::profilesIni({QStringLiteral("默认=p.default")}, QString()));
    testsupport::makeChromiumProfile(home + QStringLiteral("/.config/chromium/Default"));
}

QProcessEnvironment withHome(const QString& home)
{
    // HOME moves the search for browsers into the temporary folder. XDG_DATA_HOME would take
    // precedence over the default place below HOME, so it is removed to keep the tester's own data
    // out of the run.
    QProcessEnvironment env = noDisplay();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    return env;
}

} // namespace

void TestCommandLine::listBrowsers_data()
{
    QTest::addColumn<QString>("made"); // "browsers", "broken" or "" for an empty home
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // @HOME@ for the home folder
    QTest::addColumn<bool>("err");

    QTest::newRow("no browser") << QString() << 1 << QString() << true;
    // The fields are separated by tabs: browser, profile, number of links and folder. Firefox
    // comes before Chromium, and since the output is compared whole, the order counts.
    QTest::newRow("Firefox and Chromium")
        << QStringLiteral("browsers") << 0
        << QStringLiteral("Firefox\t默认\t6\t@HOME@/.mozilla/firefox/p.default\n"
                          "Chromium\tDefault\t6\t@HOME@/.config/chromium/Default")
        << false;
    // An unreadable profile stays in the list with "-" in place of its number of links. The status
    // remains 0, and the trouble is reported on the error output.
    QTest::newRow("a profile that cannot be read")
        << QStringLiteral("broken") << 0
        << QStringLiteral("Chromium\tDefault\t-\t@HOME@/.config/chromium/Default") << true;
}

void TestCommandLine::listBrowsers()
{
    QFETCH(QString, made);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(bool, err);
    QTemporaryDir home;
    if (made == QLatin1String("browsers"))
        makeBrowsersHome(home.path());
    if (made == QLatin1String("broken")) {
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config/chromium/Default"))));
        // Chromium keeps its bookmarks as JSON, and a lone brace is an object that never ends, so
        // reading it must fail.
        writeFile(home.filePath(QStringLiteral(".config/chromium/Default/Bookmarks")), "{");
    }
    const Run r = run(QStringLiteral(LINKBAR_EXE), {"--list-browsers"}, withHome(home.path()));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, status);
    QCOMPARE(r.out, QString(out).replace(QStringLiteral("@HOME@"), home.path()));
    QCOMPARE(!r.err.isEmpty(), err);
}

void TestCommandLine::importBrowser()
{
    QTemporaryDir home;
    makeBrowsersHome(home.path());
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    testsupport::writeDataFiles(dir.path(), toAnsi(QStringLiteral("我的\r\n\tGitHub\r\n")),
                                "\xce\xd2\xb5\xc4\r\nhttps://github.com/\r\n");

    // The link already in the book is skipped; each folder with links becomes a category.
    Run r = run(exe, {"--import", "firefox"}, withHome(home.path()));
    QVERIFY(r.finished);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // 5 imported and 1 skipped account for the six sample links.
    QCOMPARE(r.out, QStringLiteral("导入 5 个, 跳过 1 个重复"));
    const QByteArray tree = toAnsi(QStringLiteral(
        "我的\r\n\tGitHub\r\n书签菜单\r\n\tQt 文档\r\n\t新浪\r\n书签菜单/开发/深 层\r\n"
        "\texample.org/deep\r\n书签工具栏\r\n\tGitHub\r\n移动设备书签\r\n\t手机\r\n"));
    const QByteArray addresses = toAnsi(QStringLiteral(
        "我的\r\nhttps://github.com/\r\n书签菜单\r\nhttps://doc.qt.io/\r\n"
        "http://www.sina.com.cn/\r\n书签菜单/开发/深 层\r\nhttps://example.org/deep\r\n"
        "书签工具栏\r\nhttps://github.com/qt\r\n移动设备书签\r\nhttp://m.example.com/\r\n"));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), tree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), addresses);

    // Chromium holds the same links: all are skipped, and the files stay as they are.
    r = run(exe, {"--import", home.filePath(QStringLiteral(".config/chromium/Default"))},
            withHome(home.path()));
    // This run builds on the files saved by the first import, so the steps of this test cannot
    // change places. Here the source is given as a profile folder, not as a browser's name.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("导入 0 个, 跳过 6 个重复"));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), tree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), addresses);

    // A bookmark file; its top-level links go to a category named after it.
    const QString html = dir.filePath(QStringLiteral("导出.html"));
    // The link stands directly in the outer list, with no H3 folder around it, so the category
    // takes the file's name without its ending: 导出.html gives 导出.
    writeFile(html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                    "<DT><A HREF=\"http://new.example/\">New</A>\n</DL>\n");
    r = run(exe, {"--import", html}, withHome(home.path()));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("导入 1 个, 跳过 0 个重复"));
    QVERIFY(
        readFile(dir.filePath(kTreeFile)).endsWith(toAnsi(QStringLiteral("导出\r\n\tNew\r\n"))));
}

void TestCommandLine::importFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("reason"); // part of the error output

    // The rows go from the name to the contents: a word that is neither a known browser nor a
    // file, then a known browser without a profile, then paths that exist but hold nothing usable.
    QTest::newRow("no such browser or file")
        << QStringLiteral("opera") << QStringLiteral("no such browser");
    QTest::newRow("a browser not installed")
        << QStringLiteral("vivaldi") << QStringLiteral("no vivaldi profile");
    // The home folder does have browser profiles further down, but a folder given as the source
    // must hold the bookmarks itself.
    QTest::newRow("a folder without bookmarks")
        << QStringLiteral("@HOME@") << QStringLiteral("holds no browser bookmarks");
    QTest::newRow("not a bookmark file")
        << QStringLiteral("@HOME@/note.txt") << QStringLiteral("is not a bookmark file");
    QTest::newRow("a broken database")
        << QStringLiteral("@HOME@/broken/places.sqlite") << QStringLiteral("cannot read");
}

void TestCommandLine::importFailures()
{
    QFETCH(QString, source);
    QFETCH(QString, reason);
    QTemporaryDir home;
    makeBrowsersHome(home.path());
    writeFile(home.filePath(QStringLiteral("note.txt")), "hello");
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("broken"))));
    // The file has the name of Firefox's database but lacks the header that SQLite demands, so the
    // failure comes from reading it and not from finding it.
    writeFile(home.filePath(QStringLiteral("broken/places.sqlite")), QByteArray(8192, 'x'));
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    testsupport::writeDataFiles(dir.path(), "a\r\n", "a\r\n");

    const Run r = run(exe, {"--import", source.replace(QStringLiteral("@HOME@"), home.path())},
                      withHome(home.path()));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("linkbar: ")) && r.err.contains(reason),
             qPrintable(r.err));
    // Nothing was written.
    QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray("a\r\n"));
    // The exact list of names also rules out leftovers such as a temporary file or a journal.
    QCOMPARE(fileNames(dir.path()),
             (QStringList{QStringLiteral("eadress.ead"), QStringLiteral("linkbar"),
                          QStringLiteral("urlmail.ead")}));
}

void TestCommandLine::importThroughLinks_data()
{
    // With no side bar running, the import writes the data files itself: a data file that is a
    // link is written only where the rule for links follows it. `end` is where the link leads,
    // in a folder beside the data folder; "-" makes nothing there.
    QTest::addColumn<QString>("file");
    // The path is relative to the temporary home folder, and its last part decides the case: a
    // link is followed only if it ends at an existing file with the data file's own name.
    QTest::addColumn<QString>("end");
    QTest::addColumn<QByteArray>("endBytes");
    QTest::addColumn<bool>("followed");

    QTest::newRow("address file to a key")
        << kAddressFile << ".ssh/id_rsa" << QByteArray("secret\n") << false;
    QTest::newRow("tree file to a file like ~/.bashrc")
        << kTreeFile << ".bashrc" << QByteArray("export PATH\n") << false;
    // The name is right but nothing is there, so following the link would create a file elsewhere.
    QTest::newRow("address file dangling")
        << kAddressFile << "sync/urlmail.ead" << QByteArray("-") << false;
    // The bytes at the end of the link are a valid address file for the tree "a\r\n", so the book
    // loads and the import can go on.
    QTest::newRow("address file to a file of its name elsewhere")
        << kAddressFile << "sync/urlmail.ead" << QByteArray("a\r\n") << true;
}

void TestCommandLine::importThroughLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, file);
    QFETCH(QString, end);
    QFETCH(QByteArray, endBytes);
    QFETCH(bool, followed);
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    testsupport::writeDataFiles(dir.path(), "a\r\n", "a\r\n");
    const QString endPath = home.filePath(end);
    // The folder is made even for the dangling row, so that only the file itself is missing there.
    QVERIFY(QDir().mkpath(QFileInfo(endPath).absolutePath()));
    if (endBytes != "-")
        writeFile(endPath, endBytes);
    // QFile::link does not replace an existing file, so the plain data file must make way first.
    QVERIFY(QFile::remove(dir.filePath(file)));
    QVERIFY(QFile::link(endPath, dir.filePath(file)));
    const QString html = home.filePath(QStringLiteral("bm.html"));
    writeFile(html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                    "<DT><A HREF=\"http://new.example/\">New</A>\n</DL>\n");

    const Run r = run(exe, {"--import", html}, withHome(home.path()));
    QVERIFY(r.finished);
    // The link stays where it was, whatever the outcome.
    QCOMPARE(QFileInfo(dir.filePath(file)).symLinkTarget(), endPath);
    if (followed) {
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // The new lines were written through the link: the old line "a" stays, then comes the
        // category bm, named after bm.html, and the address of its link.
        QCOMPARE(readFile(endPath), QByteArray("a\r\nbm\r\nhttp://new.example/\r\n"));
    } else {
        QCOMPARE(r.exitCode, 1);
        // %1 occurs twice, and both places take the data file's name. Passing both values in one
        // arg() call keeps a percent sign in the path from being taken for a marker.
        QCOMPARE(r.err, QStringLiteral("linkbar: Cannot open file %1: it is a link to %2, and only "
                                       "a link to a file of your own named %1 is followed\n")
                            .arg(file, endPath));
        // readFile() yields "<missing>" for a file that is not there, so the dangling row proves
        // that the import created nothing at the end of the link.
        QCOMPARE(readFile(endPath), endBytes == "-" ? QByteArray("<missing>") : endBytes);
        QCOMPARE(fileNames(dir.path()),
                 (QStringList{QStringLiteral("eadress.ead"), QStringLiteral("linkbar"),
                              QStringLiteral("urlmail.ead")}));
    }
#else
    // On Windows QFile::link makes a shortcut file, which is not a symbolic link, so the rule
    // cannot be tried there.
    QSKIP("links are made the Unix way");
#endif
}

// The guiless main creates a QCoreApplication, so the test itself can also run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
