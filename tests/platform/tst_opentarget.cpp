/*
 * Checks which string platform::openTarget() returns for an address, an empty one meaning that
 * nothing is to be opened. A temporary folder is filled once with documents, shortcuts, scripts
 * and programs, and the table rows then name them by path or by file: URL. The rows only compare
 * returned strings and launch nothing themselves. They share the folder without changing it, so
 * they do not depend on each other's order. The current directory is moved into that folder for
 * the whole run and put back at the end.
 */
#include "platform/TextCodec.h"
#include "platform/linux/OpenTarget.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <sys/stat.h>

using namespace linkbar;
using platform::toAnsi;

class TestOpenTarget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void decision_data();
    void decision();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Percent-encodes everything outside plain ASCII and the space too, so the space in "收藏 夹.txt"
    // is expected as %20.
    QString fileUrl(const QString& name) const
    {
        return QUrl::fromLocalFile(path(name)).toString(QUrl::FullyEncoded);
    }

    // A member, not a local, because the files must outlast initTestCase() and serve every row.
    // The folder is deleted with the test object, after cleanupTestCase() has left it.
    QTemporaryDir m_dir;
    QString m_previousDirectory;
};

void TestOpenTarget::initTestCase()
{
    // A failed QVERIFY here makes Qt Test skip the rows, so they never run against a half-made
    // folder.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));

    // Internet shortcuts as Windows writes them (GBK, CR LF), plus a few it would not.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("page.txt"), "text"},
        {QStringLiteral("收藏 夹.txt"), "text"},
        {QStringLiteral("web.url"), "[InternetShortcut]\r\nURL=http://www.example.com/\r\n"},
        {QStringLiteral("secure.URL"), "[InternetShortcut]\r\nURL=https://example.com/\r\n"},
        {QStringLiteral("ftp.url"), "[InternetShortcut]\nURL=ftp://ftp.example.com/pub\n"},
        {QStringLiteral("mail.url"), "[internetshortcut]\r\nurl = \"mailto:bob@example.com\"\r\n"},
        {QStringLiteral("gbk.url"),
         "[InternetShortcut]\r\nURL=" + toAnsi(QStringLiteral("http://example.cn/新闻")) + "\r\n"},
        {QStringLiteral("keys.url"),
         "[DEFAULT]\r\nBASEURL=file:///bin/sh\r\n[InternetShortcut]\r\nWorkingDirectory=/tmp\r\n"
         "IconFile=/bin/sh\r\nIconIndex=0\r\nURL=http://ok.example/\r\nHotKey=0\r\n"},
        {QStringLiteral("elsewhere.url"), "[Other]\r\nURL=http://wrong.example/\r\n"},
        {QStringLiteral("file.url"), "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n"},
        {QStringLiteral("script.url"), "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n"},
        {QStringLiteral("other.url"), "[InternetShortcut]\r\nURL=smb://host/share\r\n"},
        {QStringLiteral("option.url"), "[InternetShortcut]\r\nURL=--help\r\n"},
        {QStringLiteral("empty.url"), ""},
        // The read limit is 64 KiB: a URL line it cuts is not opened, one before it is.
        {QStringLiteral("cut.url"),
         "[InternetShortcut]\r\nURL=http://cut.example/" + QByteArray(70000, 'a') + "\r\n"},
        {QStringLiteral("long.url"),
         "[InternetShortcut]\r\nURL=http://long.example/\r\n" + QByteArray(70000, ';') + "\r\n"},
        // What the desktop would run, whatever the execute bit says.
        {QStringLiteral("run.sh"), "#!/bin/sh\necho run\n"},
        {QStringLiteral("run"), "#!/bin/sh\necho run\n"},
        {QStringLiteral("tool.py"), "print('run')\n"},
        {QStringLiteral("tool.pl"), "print 'run';\n"},
        {QStringLiteral("launcher.desktop"), "[Desktop Entry]\nType=Application\nExec=xterm\n"},
        {QStringLiteral("launcher"), "[Desktop Entry]\nType=Application\nExec=xterm\n"},
        {QStringLiteral("setup.exe"), "MZ\x90\0"},
        // Judged by their content, whatever their names say.
        {QStringLiteral("notes.txt"), "#!/bin/sh\necho run\n"},
        {QStringLiteral("evil.txt"), "# a note\r\n\r\n[Desktop Entry]\r\nExec=xterm\r\n"},
        {QStringLiteral("readme.txt"), "Launchers begin with [Desktop Entry] and #! scripts.\n"},
        {QStringLiteral("report.pdf"), "%PDF-1.4\n"},
    };
    for (const auto& [name, content] : files)
        testsupport::writeFile(path(name), content);

    // A document on a FAT drive: the execute bit set on everything.
    QVERIFY(QFile::setPermissions(path("report.pdf"), QFile::permissions(path("report.pdf")) |
                                                          QFile::ExeOwner | QFile::ExeUser));
    // A real program: this test itself.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path("program")));
    // Same bytes as "program" under a picture's name, so only the content can give it away.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path("photo.png")));
    // Opening a pipe for reading normally waits for a writer, and there is none here: a check that
    // opened it before looking at the file type would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);

    // Relative names must not be found through the current directory.
    m_previousDirectory = QDir::currentPath();
    // With this, "page.txt" does exist relative to the current directory, so the "relative name"
    // row tests a refusal and not just a missing file. The old directory has to be saved first.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestOpenTarget::cleanupTestCase()
{
    QDir::setCurrent(m_previousDirectory);
}

void TestOpenTarget::decision_data()
{
    // Addresses are bytes, since many rows hold GBK text. A bare literal would be stored as a
    // QString and not fit this column, hence the explicit QByteArray in the rows.
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("launched");

    // A null string; QCOMPARE takes null and empty QStrings as equal, so either form of refusal
    // passes.
    const QString nothing;
    // Addresses with a scheme go to the opener as they are.
    QTest::newRow("http") << QByteArray("http://www.example.com/a?b=c&d")
                          << "http://www.example.com/a?b=c&d";
    QTest::newRow("https") << QByteArray("https://example.com") << "https://example.com";
    QTest::newRow("ftp") << QByteArray("ftp://ftp.example.com/pub") << "ftp://ftp.example.com/pub";
    // The address is decoded from GBK but not percent-encoded, unlike the file paths further down.
    QTest::newRow("mailto, GBK") << toAnsi(QStringLiteral("mailto:张三@example.cn"))
                                 << "mailto:张三@example.cn";
    QTest::newRow("prefix alone") << QByteArray("http://") << "http://";
    // A scheme that is not on the refused list passes. Inside a shortcut the rule is stricter, as
    // the smb: row shows.
    QTest::newRow("other scheme") << QByteArray("news:comp.lang.c++") << "news:comp.lang.c++";
    // Never handed over: scripts and documents in the address, software installed on a click.
    QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << nothing;
    QTest::newRow("JavaScript, any case") << QByteArray("JavaScript:alert(1)") << nothing;
    QTest::newRow("vbscript") << QByteArray("vbscript:msgbox(1)") << nothing;
    QTest::newRow("data") << QByteArray("data:text/html,<script>alert(1)</script>") << nothing;
    QTest::newRow("apt") << QByteArray("apt:sl") << nothing;
    // The plus sign is part of the scheme name, so this is a different scheme from "apt" and needs
    // refusing as well.
    QTest::newRow("apt+https") << QByteArray("apt+https://example.com/sl") << nothing;
    QTest::newRow("appstream") << QByteArray("appstream://org.example.App") << nothing;
    QTest::newRow("snap") << QByteArray("snap://hello") << nothing;
    QTest::newRow("flatpak") << QByteArray("flatpak:org.example.App") << nothing;
    QTest::newRow("steam") << QByteArray("steam://install/10") << nothing;
    // Schemes must be compared whole: a test for names beginning with "data" would refuse this one
    // too.
    QTest::newRow("a name like a refused one") << QByteArray("datax:1") << "datax:1";

    // Files and folders go as file:// URLs.
    QTest::newRow("file") << toAnsi(path("page.txt")) << fileUrl("page.txt");
    QTest::newRow("file, GBK name with a space")
        << toAnsi(path(QStringLiteral("收藏 夹.txt"))) << fileUrl(QStringLiteral("收藏 夹.txt"));
    QTest::newRow("folder") << toAnsi(path("folder")) << fileUrl("folder");
    QTest::newRow("missing file") << toAnsi(path("none.txt")) << nothing;
    QTest::newRow("folder with dots") << QByteArray("/tmp/../") << "file:///";
    // Covers an upper-case scheme and a single slash with no host part.
    QTest::newRow("folder with dots, file: URL") << QByteArray("FILE:/./") << "file:///";
    QTest::newRow("relative name") << QByteArray("page.txt") << nothing;

    // Internet shortcuts open the web or mail address inside them, and nothing else.
    QTest::newRow("shortcut, http") << toAnsi(path("web.url")) << "http://www.example.com/";
    QTest::newRow("shortcut, https, upper-case extension")
        << toAnsi(path("secure.URL")) << "https://example.com/";
    QTest::newRow("shortcut, ftp, LF only")
        << toAnsi(path("ftp.url")) << "ftp://ftp.example.com/pub";
    // The file has a lower-case section name, spaces around the equals sign and quotes around the
    // value; none of them may reach the result.
    QTest::newRow("shortcut, mailto, names in any case, quoted")
        << toAnsi(path("mail.url")) << "mailto:bob@example.com";
    QTest::newRow("shortcut, GBK address") << toAnsi(path("gbk.url")) << "http://example.cn/新闻";
    QTest::newRow("shortcut, other keys ignored")
        << toAnsi(path("keys.url")) << "http://ok.example/";
    QTest::newRow("shortcut, URL in another section") << toAnsi(path("elsewhere.url")) << nothing;
    QTest::newRow("shortcut, file:") << toAnsi(path("file.url")) << nothing;
    QTest::newRow("shortcut, javascript:") << toAnsi(path("script.url")) << nothing;
    // Compare "news:" above, which passes as a direct address: a shortcut may lead only to web,
    // ftp and mail addresses in these rows.
    QTest::newRow("shortcut, other scheme") << toAnsi(path("other.url")) << nothing;
    QTest::newRow("shortcut, option") << toAnsi(path("option.url")) << nothing;
    QTest::newRow("shortcut, empty") << toAnsi(path("empty.url")) << nothing;

    // The cut-off URL line.
    QTest::newRow("shortcut, URL line cut by the read limit") << toAnsi(path("cut.url")) << nothing;
    // The URL line is complete after 46 bytes, so the cut at 65536 falls among the semicolons. In
    // cut.url the address starts after 24 bytes and has 70000 letters, so the cut falls inside it.
    QTest::newRow("shortcut, long file, URL line whole")
        << toAnsi(path("long.url")) << "http://long.example/";

    // What would run is not handed over; documents open, the execute bit notwithstanding.
    QTest::newRow("shell script") << toAnsi(path("run.sh")) << nothing;
    // Same text as run.sh but no extension, so the "#!" at the start must be enough.
    QTest::newRow("shell script, no extension") << toAnsi(path("run")) << nothing;
    // This one has no "#!" line, so here the extension must be enough.
    QTest::newRow("python script") << toAnsi(path("tool.py")) << nothing;
    QTest::newRow("perl script") << toAnsi(path("tool.pl")) << nothing;
    QTest::newRow("desktop launcher") << toAnsi(path("launcher.desktop")) << nothing;
    QTest::newRow("desktop launcher, no extension") << toAnsi(path("launcher")) << nothing;
    QTest::newRow("Windows program") << toAnsi(path("setup.exe")) << nothing;
    QTest::newRow("program") << toAnsi(path("program")) << nothing;
    QTest::newRow("pipe") << toAnsi(path("pipe")) << nothing;
    QTest::newRow("script named like a document") << toAnsi(path("notes.txt")) << nothing;
    // A comment and a blank line stand before the [Desktop Entry] heading, so looking at the first
    // line alone would miss it.
    QTest::newRow("launcher named like a document") << toAnsi(path("evil.txt")) << nothing;
    QTest::newRow("program named like a picture") << toAnsi(path("photo.png")) << nothing;
    // Both marks occur in the middle of a line here and must not count.
    QTest::newRow("document that speaks of launchers and scripts")
        << toAnsi(path("readme.txt")) << fileUrl("readme.txt");
    QTest::newRow("document with the execute bit")
        << toAnsi(path("report.pdf")) << fileUrl("report.pdf");

    // A file: URL is the path it names, judged the same way.
    QTest::newRow("file: URL, document")
        << QUrl::fromLocalFile(path("page.txt")).toEncoded() << fileUrl("page.txt");
    // Raw GBK bytes and a plain space, not percent-encoded, must still lead to the file.
    QTest::newRow("file: URL, GBK name with a space")
        << toAnsi("file://" + path(QStringLiteral("收藏 夹.txt")))
        << fileUrl(QStringLiteral("收藏 夹.txt"));
    QTest::newRow("file: URL, folder") << toAnsi("file://" + path("folder")) << fileUrl("folder");
    QTest::newRow("file: URL, shortcut")
        << toAnsi("file://" + path("web.url")) << "http://www.example.com/";
    QTest::newRow("file: URL, script") << toAnsi("file://" + path("run.sh")) << nothing;
    QTest::newRow("FILE: URL, launcher") << toAnsi("FILE://" + path("launcher.desktop")) << nothing;
    QTest::newRow("file: URL, program") << toAnsi("file:" + path("program")) << nothing;
    QTest::newRow("file: URL, missing file") << toAnsi("file://" + path("none.txt")) << nothing;
    // Dropping the host would turn this into the local /etc/passwd.
    QTest::newRow("file: URL, other host") << QByteArray("file://host/etc/passwd") << nothing;
    QTest::newRow("file: URL, relative") << QByteArray("file:page.txt") << nothing;

    // Nothing that could reach the opener as an option, and nothing without a meaning here.
    QTest::newRow("option") << QByteArray("-x") << nothing;
    QTest::newRow("long option") << QByteArray("--help") << nothing;
    // "C:" looks like a one-letter scheme, yet must not pass as an unknown scheme does.
    QTest::newRow("Windows path") << QByteArray("C:\\Favorites\\web.url") << nothing;
    QTest::newRow("no scheme") << QByteArray("www.example.com") << nothing;
    QTest::newRow("empty") << QByteArray() << nothing;
}

void TestOpenTarget::decision()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, launched);

    // An exact comparison, so an added slash or a changed escape fails the row too.
    QCOMPARE(platform::openTarget(address), launched);
}

QTEST_GUILESS_MAIN(TestOpenTarget)
#include "tst_opentarget.moc"
