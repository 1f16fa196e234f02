// The real program in a real X server: "bd" typed in the tree finds 百度 by its pinyin, Enter
// hands its address to the desktop's opener, Esc closes the search, and the files saved on Exit
// are exactly those the program writes without any search.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QProcess>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

class TestRealFilter : public QObject
{
    Q_OBJECT

private slots:
    void findOpenAndSave();
};

void TestRealFilter::findOpenAndSave()
{
    const QByteArray tree =
        toAnsi(QStringLiteral("常用网站\r\n\t新浪网\r\n\t百度\r\n邮件\r\n\t张三\r\n"));
    const QByteArray addresses =
        toAnsi(QStringLiteral("常用网站\r\nhttp://www.sina.com.cn\r\nhttp://www.baidu.com/\r\n"
                              "邮件\r\nmailto:zhangsan@example.com\r\n"));
    PortableBar portable(QStringLiteral(LINKBAR_EXE), tree, addresses);
    QVERIFY2(portable.failure.isEmpty(), qPrintable(portable.failure));
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), portable.window, 5000);

    // "bd" in the tree opens the search with 百度 selected; Enter opens it.
    QVERIFY(keys({"b", "d", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(portable.opened), QByteArray("http://www.baidu.com/\n"),
                              10000);

    // Esc closes the search; Exit, then Yes, saves.
    QVERIFY(keys({"Escape"}));
    // Where the bar stands now: a window manager may have placed it again since it came up.
    QVERIFY(clickAt(exitButton(serverGeometry(portable.window))).ok());
    const QString ended = answerSaveQuestion(portable.copy.process());
    QVERIFY2(ended.isEmpty(), qPrintable(ended));

    // What a save writes without any search: the Favorites category first, the rest as loaded.
    QCOMPARE(readFile(portable.copy.filePath(kTreeFile)),
             toAnsi(QStringLiteral("IE收藏夹\r\n")) + tree);
    QCOMPARE(readFile(portable.copy.filePath(kAddressFile)),
             toAnsi(QStringLiteral("IE收藏夹\r\n")) + addresses);
    QCOMPARE(readFile(portable.opened), QByteArray("http://www.baidu.com/\n"));
}

QTEST_GUILESS_MAIN(TestRealFilter)
#include "tst_realfilter.moc"
