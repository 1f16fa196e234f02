// The program's command line, run as a user runs it: with no display at all.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

// No display of any kind: an option that tried to open a window would fail.
QProcessEnvironment noDisplay()
{
    return environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"});
}

} // namespace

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
};

void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of the standard output
    QTest::addColumn<bool>("usageOnErr");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: linkbar" << false;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "linkbar 2.01" << false;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << true;
    QTest::newRow("a toolkit option is no option here")
        << QStringList{"-platform", "offscreen"} << 2 << "" << true;
    QTest::newRow("a file name alone") << QStringList{"book.html"} << 2 << "" << true;
    QTest::newRow("--export-html without its file")
        << QStringList{"--export-html"} << 2 << "" << true;
    QTest::newRow("--help with more") << QStringList{"--help", "--version"} << 2 << "" << true;
}

void TestCommandLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(bool, usageOnErr);

    const Run r = run(QStringLiteral(LINKBAR_EXE), args, noDisplay());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, status);
    if (out.isEmpty())
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    else
        QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    QCOMPARE(r.err.startsWith(QStringLiteral("Usage: linkbar")), usageOnErr);
}

void TestCommandLine::exportHtml()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    writeFile(dir.filePath(kTreeFile),
              toAnsi(QStringLiteral("常用 & 网站\r\n\t新浪\r\n文件\r\n\t说明\r\n")));
    writeFile(dir.filePath(kAddressFile),
              toAnsi(QStringLiteral("常用 & 网站\r\nhttp://www.sina.com.cn/?a=1&b=2\r\n"
                                    "文件\r\nC:\\My Documents\\说明.txt\r\n")));
    const QString target = dir.filePath(QStringLiteral("out/bookmarks.html"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    const Run r = run(exe, {"--export-html", target}, noDisplay());
    QVERIFY(r.finished);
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
    QCOMPARE(r.err, QStringLiteral("linkbar: Cannot open file eadress.ead\n"));
    QVERIFY(!QFile::exists(target));
}

void TestCommandLine::exportWithAPlantedJournal()
{
    // A copy received with a journal that names files outside its folder: the export renames
    // nothing, and the journal is set aside.
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Downloads/linkbar"));
    QVERIFY(QDir().mkpath(folder));
    const QString exe = QDir(folder).filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    writeFile(home.filePath(QStringLiteral(".bashrc")), "the user's own\n");
    const QByteArray payload = "planted\n";
    writeFile(home.filePath(QStringLiteral(".bashrc.new")), payload);
    writeFile(QDir(folder).filePath(kTreeFile), "A\r\n");
    writeFile(QDir(folder).filePath(kAddressFile), "A\r\n");
    const QByteArray size = QByteArray::number(payload.size());
    writeFile(QDir(folder).filePath(QStringLiteral("eadress.ead.journal")),
              "linkbar commit\n" + size + "\t../../.bashrc.new\t../../.bashrc\n" + size + "\t" +
                  QFile::encodeName(home.filePath(QStringLiteral(".bashrc.new"))) + "\t" +
                  QFile::encodeName(home.filePath(QStringLiteral(".bashrc"))) + "\nend\n");

    const Run r =
        run(exe, {"--export-html", home.filePath(QStringLiteral("out.html"))}, noDisplay());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(home.filePath(QStringLiteral(".bashrc"))), QByteArray("the user's own\n"));
    QCOMPARE(readFile(home.filePath(QStringLiteral(".bashrc.new"))), payload);
    QCOMPARE(readFile(QDir(folder).filePath(kTreeFile)), QByteArray("A\r\n"));
    QCOMPARE(readFile(QDir(folder).filePath(kAddressFile)), QByteArray("A\r\n"));
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("eadress.ead.journal"))));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("eadress.ead.journal.rejected-*")}).size(),
             qsizetype(1));
}

void TestCommandLine::exportRefusals_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QString>("target"); // what is there beforehand: none, file, pipe, folder, link
    QTest::addColumn<int>("status");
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
    QTest::newRow("a NUL in the tree file")
        << QByteArray("A\r\n\ta1\r\n\0B\r\n", 12) << QByteArray("A\r\nhttp://a1\r\nB\r\n") << "none"
        << 1 << "linkbar: the data files were not read whole" << true;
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
    writeFile(dir.filePath(kTreeFile), tree);
    writeFile(dir.filePath(kAddressFile), addresses);
    const QString path = dir.filePath(QStringLiteral("out.html"));
    if (target == "file")
        writeFile(path, "old");
    else if (target == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (target == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (target == "link") {
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, path));
    }

    const Run r = run(exe, {"--export-html", path}, noDisplay());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, status);
    if (error.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.startsWith(QString(error).replace(QStringLiteral("%1"), path)),
                 qPrintable(r.err));
    // (A pipe is never read here: that would wait for a writer.)
    if (target == "file" || target == "none")
        QCOMPARE(readFile(path).contains("<DT><H3>A</H3>"), written);
    if (target == "pipe")
        QVERIFY(!QFileInfo(path).isFile() && QFileInfo(path).exists());
    if (target == "folder")
        QVERIFY(QFileInfo(path).isDir());
    if (target == "link")
        QVERIFY(QFileInfo(path).isSymLink() &&
                !QFileInfo(dir.filePath(QStringLiteral("pipe"))).isFile());
#else
    QSKIP("pipes and devices are Unix files");
#endif
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
