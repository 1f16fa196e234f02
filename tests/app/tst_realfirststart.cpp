// The first start of the bar that ./run.sh builds: its portable folder holds no data yet, so the
// sample book is put there first and the bar comes up on it with no box; a folder that holds
// data of its own is never touched.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

const QString kSampleScript = QStringLiteral(SAMPLE_BOOK_SCRIPT);
const QString kSampleFolder = QStringLiteral(SAMPLE_BOOK_FOLDER);

bool giveSampleBook(const QString& folder)
{
    return run(QStringLiteral("bash"), {kSampleScript, folder}).ok();
}

// Every entry of the folder with its bytes (a link by where it leads), to see that nothing moved.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> found;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        found.insert(info.fileName(), info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                                       : readFile(info.filePath()));
    }
    return found;
}

} // namespace

class TestRealFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void sampleBookWithoutABox();
    void dataOfItsOwnStays_data();
    void dataOfItsOwnStays();
};

void TestRealFirstStart::sampleBookWithoutABox()
{
    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(copy.isValid());
    writeFile(copy.filePath(QStringLiteral(".portable")), "");
    QVERIFY(giveSampleBook(copy.path()));
    const QByteArray tree = readFile(kSampleFolder + u'/' + kTreeFile);
    const QByteArray addresses = readFile(kSampleFolder + u'/' + kAddressFile);
    QCOMPARE(readFile(copy.filePath(kTreeFile)), tree);
    QCOMPARE(readFile(copy.filePath(kAddressFile)), addresses);

    // The bar is the first window; an error box would stand in its way.
    const QString window = copy.startBar();
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    QVERIFY2(waitForWindow(QStringLiteral("^Linkbar$"), 0).isEmpty(), "a box came up");

    // Exit and Yes write the sample book back as it was loaded, after the Favorites category.
    // Where the bar stands now: a window manager may have placed it again since it came up.
    QVERIFY(clickAt(exitButton(serverGeometry(window))).ok());
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save question did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), question, 5000);
    QVERIFY(keys({"Return"}));
    QProcess& bar = copy.process();
    QVERIFY2(bar.state() == QProcess::NotRunning || bar.waitForFinished(20000),
             "the program did not end");
    QCOMPARE(bar.exitCode(), 0);
    QCOMPARE(readFile(copy.filePath(kTreeFile)), toAnsi(QStringLiteral("IE收藏夹\r\n")) + tree);
    QCOMPARE(readFile(copy.filePath(kAddressFile)),
             toAnsi(QStringLiteral("IE收藏夹\r\n")) + addresses);
}

void TestRealFirstStart::dataOfItsOwnStays_data()
{
    QTest::addColumn<QByteArray>("treeFile"); // empty: none; "->": a link leading nowhere
    QTest::addColumn<QByteArray>("addressFile");

    QTest::newRow("both files") << toAnsi(QStringLiteral("邮件\r\n")) << QByteArray("x\r\n");
    QTest::newRow("only the tree file") << QByteArray("a\r\n") << QByteArray();
    QTest::newRow("only the address file") << QByteArray() << QByteArray("a\r\n");
    QTest::newRow("empty tree file") << QByteArray("<empty>") << QByteArray();
    QTest::newRow("tree file a dangling link") << QByteArray("->") << QByteArray();
}

void TestRealFirstStart::dataOfItsOwnStays()
{
    QFETCH(QByteArray, treeFile);
    QFETCH(QByteArray, addressFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto place = [&](const QString& name, const QByteArray& bytes) {
        if (bytes == "->")
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(name)));
        else if (bytes == "<empty>")
            writeFile(dir.filePath(name), "");
        else if (!bytes.isEmpty())
            writeFile(dir.filePath(name), bytes);
    };
    place(kTreeFile, treeFile);
    place(kAddressFile, addressFile);
    const auto before = contents(dir.path());

    QVERIFY(giveSampleBook(dir.path()));
    QCOMPARE(contents(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestRealFirstStart)
#include "tst_realfirststart.moc"
