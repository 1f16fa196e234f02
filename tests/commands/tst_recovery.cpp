// The side bar's recovery file of unsaved changes: a change reaches it without a question, the
// next start on the same data folder offers it, the close question's answers remove it, and a
// file that is damaged, or whose data files changed since, never changes the data files.

#include "model/Node.h"
#include "platform/TextCodec.h"
#include "storage/RecoveryFile.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/RecordingHelpViewer.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SmallBook.h"
#include "support/VerifyOk.h"
#include "ui/SideBarRecovery.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace linkbar;
using namespace testsupport;
using Answer = linkbar::ui::MessageBoxes::Answer;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;

namespace {

const QString kRecoverQuestion = QStringLiteral("question: 上次退出前的修改没有保存，要恢复吗?");
const QByteArray kTheirTree = "Theirs\r\n";
const QByteArray kTheirAddresses = "Theirs\r\n";

// The data folder with the small book, the state folder and the Favorites folder, kept across
// the side bars started on them, one after another, as one user's runs.
class Runs
{
public:
    Runs() { writeDataFiles(data.path(), kSmallTreeFile, kSmallAddressFile); }

    // A side bar as the program starts one, made but not shown, answering its questions with
    // `answers`.
    std::unique_ptr<ui::Tlinkbarfrm> start(const QList<Answer>& answers = {})
    {
        boxes.shown.clear();
        boxes.answers = answers;
        ui::SideBarServices services;
        services.dataFolder = data.path();
        services.recoveryFolder = state.path();
        services.favoritesFolder = favorites.path();
        services.opener = &opener;
        services.helpViewer = &help;
        services.messageBoxes = &boxes;
        return std::make_unique<ui::Tlinkbarfrm>(services);
    }

    QString recoveryFile() const
    {
        return storage::RecoveryFile::pathFor(state.path(), data.path());
    }
    // The names in the state folder, the recovery file's as "recovery" and those set aside
    // from it as "recovery.<why>" (the date and time left out).
    QStringList stateNames() const
    {
        const QString base = QFileInfo(recoveryFile()).fileName();
        QStringList names;
        for (QString name : fileNames(state.path())) {
            name.replace(base, QStringLiteral("recovery"));
            names << name.section(QLatin1Char('-'), 0, 0);
        }
        return names;
    }
    bool dataFilesAsLoaded() const
    {
        return readFile(data.filePath(kTreeFile)) == kSmallTreeFile &&
               readFile(data.filePath(kAddressFile)) == kSmallAddressFile;
    }

    QTemporaryDir data;
    QTemporaryDir state;
    QTemporaryDir favorites;
    ScriptedMessageBoxes boxes;
    RecordingOpener opener;
    RecordingHelpViewer help;
};

QStringList treeOf(ui::Tlinkbarfrm& bar)
{
    QStringList lines;
    bar.book().forEachPreOrder([&](const Node* n, int depth) {
        lines << QString(depth, QLatin1Char('\t')) + fromAnsi(n->text());
    });
    return lines;
}

// A run that adds a category and ends without saving, as a kill ends it: the file is written,
// nothing else happens.
void changeAndDie(Runs& runs)
{
    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start();
    QVERIFY(bar->book().AddCategory(toAnsi(QStringLiteral("新分类"))).status);
    bar->recovery()->finishWrites();
    QVERIFY(QFileInfo::exists(runs.recoveryFile()));
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void nextStartOffersTheChanges_data();
    void nextStartOffersTheChanges();
    void closeQuestionRemovesTheFile_data();
    void closeQuestionRemovesTheFile();
    void changedDataFilesGetACopyBeside_data();
    void changedDataFilesGetACopyBeside();
    void damagedFileIsSetAsideUnasked();
    void favoritesRebuildWritesNothing();
    void endingWithoutAskingWritesAtOnce();
    void noRecoveryFolderNoFile();
};

void TestRecovery::nextStartOffersTheChanges_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Yes rebuilds the book") << Answer::Yes;
    QTest::newRow("No sets the file aside") << Answer::No;
}

void TestRecovery::nextStartOffersTheChanges()
{
    QFETCH(Answer, answer);
    Runs runs;
    changeAndDie(runs);
    QVERIFY(runs.dataFilesAsLoaded());

    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start({answer});
    QCOMPARE(runs.boxes.shown, QStringList{kRecoverQuestion});
    QVERIFY(runs.dataFilesAsLoaded());
    if (answer == Answer::Yes) {
        QCOMPARE(treeOf(*bar), QStringList({"常用网站", "\t新浪网", "邮件", "\t张三", "新分类"}));
        QCOMPARE(bar->book().lines().size(), size_t(5));
        // Kept until the next save or No: a kill now loses nothing either.
        QCOMPARE(runs.stateNames(), QStringList{"recovery"});
    } else {
        QCOMPARE(treeOf(*bar), QStringList({"常用网站", "\t新浪网", "邮件", "\t张三"}));
        QCOMPARE(runs.stateNames(), QStringList{"recovery.discarded"});
    }
    // Nothing changed since: nothing is written.
    bar->recovery()->finishWrites();
    QCOMPARE(bar->recovery()->writesDone(), 0);
}

void TestRecovery::closeQuestionRemovesTheFile_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Yes") << Answer::Yes << false;
    QTest::newRow("No") << Answer::No << false;
    QTest::newRow("Cancel") << Answer::Cancel << true;
}

void TestRecovery::closeQuestionRemovesTheFile()
{
    QFETCH(Answer, answer);
    QFETCH(bool, kept);
    Runs runs;
    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start({answer});
    bar->show();
    QVERIFY(bar->book().AddCategory(toAnsi(QStringLiteral("新分类"))).status);
    // The close comes before the pace lets the write start: it is not written afterwards.
    QCOMPARE(bar->close(), !kept);
    bar->recovery()->finishWrites();
    QCOMPARE(QFileInfo::exists(runs.recoveryFile()), kept);
    QCOMPARE(readFile(runs.data.filePath(kTreeFile)).contains(toAnsi(QStringLiteral("新分类"))),
             answer == Answer::Yes);
}

void TestRecovery::changedDataFilesGetACopyBeside_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Yes keeps a copy") << Answer::Yes;
    QTest::newRow("No sets the file aside") << Answer::No;
}

void TestRecovery::changedDataFilesGetACopyBeside()
{
    QFETCH(Answer, answer);
    Runs runs;
    changeAndDie(runs);
    // Another program writes the data files before the next start.
    writeDataFiles(runs.data.path(), kTheirTree, kTheirAddresses);

    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start({answer});
    QCOMPARE(runs.boxes.shown.size(), answer == Answer::Yes ? 2 : 1);
    QVERIFY(runs.boxes.shown[0].contains(QStringLiteral("别的程序改过")));
    // Never applied over them.
    QCOMPARE(treeOf(*bar), QStringList{"Theirs"});
    QCOMPARE(readFile(runs.data.filePath(kTreeFile)), kTheirTree);
    QCOMPARE(readFile(runs.data.filePath(kAddressFile)), kTheirAddresses);
    const QStringList mine = QDir(runs.data.path()).entryList({"*.mine-*"}, QDir::Files);
    if (answer == Answer::No) {
        QCOMPARE(mine, QStringList());
        QCOMPARE(runs.stateNames(), QStringList{"recovery.discarded"});
        return;
    }
    QCOMPARE(mine.size(), 2);
    QVERIFY(runs.boxes.shown[1].startsWith(QStringLiteral("notice: 上次退出前的修改另存为：")));
    QCOMPARE(readFile(runs.data.filePath(mine[0])),
             kSmallTreeFile + toAnsi(QStringLiteral("新分类\r\n")));
    QCOMPARE(readFile(runs.data.filePath(mine[1])),
             kSmallAddressFile + toAnsi(QStringLiteral("新分类\r\n")));
    QCOMPARE(runs.stateNames(), QStringList());
}

void TestRecovery::damagedFileIsSetAsideUnasked()
{
    Runs runs;
    changeAndDie(runs);
    // Cut off as a power cut leaves it.
    const QByteArray whole = readFile(runs.recoveryFile());
    writeFile(runs.recoveryFile(), whole.first(whole.size() / 2));

    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start({Answer::Yes});
    QCOMPARE(runs.boxes.shown, QStringList());
    QCOMPARE(treeOf(*bar), QStringList({"常用网站", "\t新浪网", "邮件", "\t张三"}));
    QVERIFY(runs.dataFilesAsLoaded());
    QCOMPARE(runs.stateNames(), QStringList{"recovery.damaged"});
}

void TestRecovery::favoritesRebuildWritesNothing()
{
    Runs runs;
    writeFile(runs.favorites.filePath(QStringLiteral("Qt.url")), "[InternetShortcut]\r\n");
    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start();
    bar->show();
    bar->FormShow(); // F5
    QVERIFY(bar->book().FindLastByText("Qt") != nullptr);
    bar->recovery()->finishWrites();
    QCOMPARE(bar->recovery()->writesDone(), 0);
    QVERIFY(!QFileInfo::exists(runs.recoveryFile()));
}

void TestRecovery::endingWithoutAskingWritesAtOnce()
{
    Runs runs;
    std::unique_ptr<ui::Tlinkbarfrm> bar = runs.start();
    bar->show();
    QVERIFY(bar->book().AddCategory(toAnsi(QStringLiteral("新分类"))).status);
    // Written before it returns, without the close question.
    bar->endWithoutAsking();
    QVERIFY(runs.boxes.shown.isEmpty());
    storage::RecoveryFile::Contents contents;
    QVERIFY_OK(storage::RecoveryFile::read(
        runs.recoveryFile(), QFileInfo(runs.data.path()).canonicalFilePath(), contents));
    QVERIFY(contents.treeFile.endsWith(toAnsi(QStringLiteral("新分类\r\n"))));
    // The close that follows asks nothing and leaves the file for the next start.
    QVERIFY(bar->close());
    QVERIFY(runs.boxes.shown.isEmpty());
    QVERIFY(QFileInfo::exists(runs.recoveryFile()));
    QVERIFY(runs.dataFilesAsLoaded());
}

void TestRecovery::noRecoveryFolderNoFile()
{
    QTemporaryDir data;
    ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    services.dataFolder = data.path();
    services.messageBoxes = &boxes;
    ui::Tlinkbarfrm bar(services);
    QVERIFY(bar.book().AddCategory("x").status);
    bar.recovery()->finishWrites();
    QCOMPARE(bar.recovery()->path(), QString());
    QCOMPARE(bar.recovery()->writesDone(), 0);
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
