// The real program in a real X server, its data files changed by another program after the load:
// Exit with Yes asks what to do with them, and each answer, given with the keyboard, leaves on
// disk what it says.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

enum class Outcome {
    Mine,      // the bar's list replaced the changed files
    Theirs,    // the changed files stayed, nothing else was written
    Both,      // the changed files stayed, the bar's list beside them
    Cancelled, // the bar stays open, nothing was written
};

// A visible window with the title that is not `other`, waiting up to timeoutMs for it.
QString waitForAnotherWindow(const QString& titlePattern, const QString& other,
                             int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QString window = waitForWindow(titlePattern, 0);
        if (!window.isEmpty() && window != other)
            return window;
        if (clock.elapsed() >= timeoutMs)
            return QString();
        QTest::qWait(100);
    }
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestRealConflict : public QObject
{
    Q_OBJECT

private slots:
    void answerTheConflict_data();
    void answerTheConflict();
};

void TestRealConflict::answerTheConflict_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<Outcome>("outcome");

    // The buttons stand in the order of Qt's own layout: "两份都保留" (the default, with the
    // keys), "用我的覆盖", "保留他们的", Cancel. Tab moves along them, Space presses the one that
    // has the keys.
    QTest::newRow("overwrite with mine") << QStringList{"Tab", "space"} << Outcome::Mine;
    QTest::newRow("keep theirs") << QStringList{"Tab", "Tab", "space"} << Outcome::Theirs;
    QTest::newRow("keep both") << QStringList{"Return"} << Outcome::Both;
    QTest::newRow("Esc") << QStringList{"Escape"} << Outcome::Cancelled;
}

void TestRealConflict::answerTheConflict()
{
    QFETCH(QStringList, answer);
    QFETCH(Outcome, outcome);

    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(copy.isValid());
    writeFile(copy.filePath(QStringLiteral(".portable")), {});
    testsupport::writeDataFiles(copy.path(), toAnsi(QStringLiteral("常用网站\r\n\t百度\r\n")),
                                toAnsi(QStringLiteral("常用网站\r\nhttp://www.baidu.com/\r\n")));
    // The other program's pair, and the bar's after Ctrl+F added a category.
    const QByteArray theirTree = toAnsi(QStringLiteral("常用网站\r\n\t百度\r\n\t新浪网\r\n"));
    const QByteArray theirAddresses =
        toAnsi(QStringLiteral("常用网站\r\nhttp://www.baidu.com/\r\nhttp://www.sina.com.cn\r\n"));
    const QByteArray myTree =
        toAnsi(QStringLiteral("IE收藏夹\r\n常用网站\r\n\t百度\r\n新建分类\r\n"));
    const QByteArray myAddresses =
        toAnsi(QStringLiteral("IE收藏夹\r\n常用网站\r\nhttp://www.baidu.com/\r\n新建分类\r\n"));

    // Qt's own look, whatever desktop the test runs on: a desktop's theme orders the buttons of
    // a box its own way.
    copy.environment().insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("generic"));

    QProcess& bar = copy.process();
    const QString window = copy.startBar();
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);

    // The bar has loaded its files; another program writes a pair of its own.
    testsupport::writeDataFiles(copy.path(), theirTree, theirAddresses);

    // Ctrl+F adds a category, Exit asks to save, Enter answers Yes. The bar is found where it
    // stands now: a window manager may have placed it again since it came up. The pointer leaves
    // the Exit button first, where the previous row left it: xdotool waits for ever for a move to
    // where the pointer already stands.
    QVERIFY(keys({"ctrl+f"}));
    const QRect placed = serverGeometry(window);
    QVERIFY(xdotool({"mousemove", QString::number(placed.center().x()),
                     QString::number(placed.center().y())})
                .ok());
    QVERIFY(clickAt(exitButton(placed)).ok());
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save question did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), question, 5000);
    QVERIFY(keys({"Return"}));

    // Then the second question, a box of its own, with the keys.
    const QString conflict = waitForAnotherWindow(QStringLiteral("^Information$"), question);
    QVERIFY2(!conflict.isEmpty(), "the question about the changed files did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), conflict, 5000);
    QVERIFY(keys(answer));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^Information$"), 0).isEmpty(), 10000);

    if (outcome == Outcome::Both) {
        // A notice says where the bar's list went.
        const QString notice = waitForWindow(QStringLiteral("^Linkbar$"));
        QVERIFY2(!notice.isEmpty(), "the notice about the saved copies did not appear");
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), notice, 5000);
        QVERIFY(keys({"Return"}));
    }

    if (outcome == Outcome::Cancelled) {
        // The close is called off: the side bar stays, with the keys.
        QTest::qWait(1000);
        QCOMPARE(bar.state(), QProcess::Running);
        QCOMPARE(waitForWindow(QStringLiteral("^Orvane"), 0), window);
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    } else {
        QVERIFY2(bar.state() == QProcess::NotRunning || bar.waitForFinished(20000),
                 "the program did not end");
        QCOMPARE(bar.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bar.exitCode(), 0);
    }

    const bool mineReplaced = outcome == Outcome::Mine;
    QCOMPARE(readFile(copy.filePath(kTreeFile)), mineReplaced ? myTree : theirTree);
    QCOMPARE(readFile(copy.filePath(kAddressFile)), mineReplaced ? myAddresses : theirAddresses);

    // Keeping both writes a complete pair under one date and time; nothing else does.
    QStringList aside = QDir(copy.path()).entryList({QStringLiteral("*.mine-*")}, QDir::Files);
    if (outcome != Outcome::Both) {
        QCOMPARE(aside, QStringList());
        return;
    }
    QCOMPARE(aside.size(), 2);
    aside.sort();
    const QRegularExpression name(QStringLiteral("^eadress\\.ead\\.mine-(\\d{8}-\\d{6})$"));
    const QRegularExpressionMatch match = name.match(aside[0]);
    QVERIFY2(match.hasMatch(), qPrintable(aside.join(u' ')));
    QCOMPARE(aside[1], QStringLiteral("urlmail.ead.mine-") + match.captured(1));
    QCOMPARE(readFile(copy.filePath(aside[0])), myTree);
    QCOMPARE(readFile(copy.filePath(aside[1])), myAddresses);
}

QTEST_GUILESS_MAIN(TestRealConflict)
#include "tst_realconflict.moc"
