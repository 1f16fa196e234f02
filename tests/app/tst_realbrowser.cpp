// The real program with its Favorites category taken from Firefox: a home folder holding a
// Firefox profile made here, linkbar.ini naming firefox as the source. The category shows the
// browser's links, a later "--import" is handed to the running side bar, and Yes at the close
// saves both.
#include "XSession.h"
#include "platform/TextCodec.h"
#include "support/BrowserFixtures.h"

#include <QProcess>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

const char kTreeText[] = "常用网站\r\n\t新浪网\r\n";
const char kAddressText[] = "常用网站\r\nhttp://www.sina.com.cn\r\n";

} // namespace

class TestRealBrowser : public QObject
{
    Q_OBJECT

private slots:
    void favoritesFromFirefox();
};

void TestRealBrowser::favoritesFromFirefox()
{
    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(copy.isValid());
    testsupport::writeDataFiles(copy.path(), toAnsi(QString::fromUtf8(kTreeText)),
                                toAnsi(QString::fromUtf8(kAddressText)));
    writeFile(copy.filePath(QStringLiteral("linkbar.ini")), "[Favorites]\nSource=firefox\n");
    const QString home = copy.home();
    testsupport::makeFirefoxProfile(home + QStringLiteral("/.mozilla/firefox/p.default"));
    writeFile(home + QStringLiteral("/.mozilla/firefox/profiles.ini"),
              testsupport::profilesIni({QStringLiteral("默认=p.default")}, QString()));
    const QString chromium = home + QStringLiteral("/.config/chromium/Default");
    testsupport::makeChromiumProfile(chromium);

    QProcess& bar = copy.process();
    const QString window = copy.startBar(QProcess::ForwardedErrorChannel);
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");

    // A later start with --import hands the import to the running side bar.
    const Run imported =
        run(copy.exe(), {QStringLiteral("--import"), chromium}, copy.environment());
    QVERIFY(imported.finished);
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out, QStringLiteral("导入 6 个, 跳过 0 个重复"));

    const QRect geometry = serverGeometry(window);
    QVERIFY(clickAt(exitButton(geometry)).finished);
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save prompt did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), question, 5000);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).finished);
    QVERIFY2(bar.waitForFinished(20000), "the program did not end");
    QCOMPARE(bar.exitCode(), 0);

    // The browser's links in its order, the two named GitHub told apart by their folders; the
    // user's category; then the import, a category per folder.
    QCOMPARE(
        readFile(copy.filePath(kTreeFile)),
        toAnsi(QStringLiteral("IE收藏夹\r\n\tQt 文档\r\n\t书签菜单/开发/GitHub\r\n"
                              "\texample.org/deep\r\n\t新浪\r\n\t书签工具栏/GitHub\r\n\t手机\r\n") +
               QString::fromUtf8(kTreeText) +
               QStringLiteral("书签栏\r\n\tQt 文档\r\n\t新浪\r\n书签栏/开发\r\n\tGitHub\r\n"
                              "书签栏/开发/深\r\n\texample.org/deep\r\n其他书签\r\n\tGitHub\r\n"
                              "移动设备书签\r\n\t手机\r\n")));
    QVERIFY(readFile(copy.filePath(kAddressFile))
                .startsWith(
                    "IE\xca\xd5\xb2\xd8\xbc\xd0\r\nhttps://doc.qt.io/\r\nhttps://github.com/\r\n"));
}

QTEST_GUILESS_MAIN(TestRealBrowser)
#include "tst_realbrowser.moc"
