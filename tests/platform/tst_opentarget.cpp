#include "platform/TextCodec.h"
#include "platform/linux/OpenTarget.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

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
    QString fileUrl(const QString& name) const
    {
        return QUrl::fromLocalFile(path(name)).toString(QUrl::FullyEncoded);
    }

    QTemporaryDir m_dir;
    QString m_previousDirectory;
};

void TestOpenTarget::initTestCase()
{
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
    };
    for (const auto& [name, content] : files) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // Relative names must not be found through the current directory.
    m_previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestOpenTarget::cleanupTestCase()
{
    QDir::setCurrent(m_previousDirectory);
}

void TestOpenTarget::decision_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("launched");

    const QString nothing;
    // Addresses with a scheme go to the opener as they are.
    QTest::newRow("http") << QByteArray("http://www.example.com/a?b=c&d")
                          << "http://www.example.com/a?b=c&d";
    QTest::newRow("https") << QByteArray("https://example.com") << "https://example.com";
    QTest::newRow("ftp") << QByteArray("ftp://ftp.example.com/pub") << "ftp://ftp.example.com/pub";
    QTest::newRow("mailto, GBK") << toAnsi(QStringLiteral("mailto:张三@example.cn"))
                                 << "mailto:张三@example.cn";
    QTest::newRow("prefix alone") << QByteArray("http://") << "http://";
    QTest::newRow("other scheme") << QByteArray("news:comp.lang.c++") << "news:comp.lang.c++";

    // Files and folders go as file:// URLs.
    QTest::newRow("file") << toAnsi(path("page.txt")) << fileUrl("page.txt");
    QTest::newRow("file, GBK name with a space")
        << toAnsi(path(QStringLiteral("收藏 夹.txt"))) << fileUrl(QStringLiteral("收藏 夹.txt"));
    QTest::newRow("folder") << toAnsi(path("folder")) << fileUrl("folder");
    QTest::newRow("missing file") << toAnsi(path("none.txt")) << nothing;
    QTest::newRow("relative name") << QByteArray("page.txt") << nothing;

    // Internet shortcuts open the web or mail address inside them, and nothing else.
    QTest::newRow("shortcut, http") << toAnsi(path("web.url")) << "http://www.example.com/";
    QTest::newRow("shortcut, https, upper-case extension")
        << toAnsi(path("secure.URL")) << "https://example.com/";
    QTest::newRow("shortcut, ftp, LF only")
        << toAnsi(path("ftp.url")) << "ftp://ftp.example.com/pub";
    QTest::newRow("shortcut, mailto, names in any case, quoted")
        << toAnsi(path("mail.url")) << "mailto:bob@example.com";
    QTest::newRow("shortcut, GBK address") << toAnsi(path("gbk.url")) << "http://example.cn/新闻";
    QTest::newRow("shortcut, other keys ignored")
        << toAnsi(path("keys.url")) << "http://ok.example/";
    QTest::newRow("shortcut, URL in another section") << toAnsi(path("elsewhere.url")) << nothing;
    QTest::newRow("shortcut, file:") << toAnsi(path("file.url")) << nothing;
    QTest::newRow("shortcut, javascript:") << toAnsi(path("script.url")) << nothing;
    QTest::newRow("shortcut, other scheme") << toAnsi(path("other.url")) << nothing;
    QTest::newRow("shortcut, option") << toAnsi(path("option.url")) << nothing;
    QTest::newRow("shortcut, empty") << toAnsi(path("empty.url")) << nothing;

    // Nothing that could reach the opener as an option, and nothing without a meaning here.
    QTest::newRow("option") << QByteArray("-x") << nothing;
    QTest::newRow("long option") << QByteArray("--help") << nothing;
    QTest::newRow("Windows path") << QByteArray("C:\\Favorites\\web.url") << nothing;
    QTest::newRow("no scheme") << QByteArray("www.example.com") << nothing;
    QTest::newRow("empty") << QByteArray() << nothing;
}

void TestOpenTarget::decision()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, launched);

    QCOMPARE(platform::openTarget(address), launched);
}

QTEST_GUILESS_MAIN(TestOpenTarget)
#include "tst_opentarget.moc"
