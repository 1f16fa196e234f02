// Whatever happens to the program or its files, what the user had on disk stays somewhere:
// a save cut off at any moment, a load that did not take the files in whole, files that are not
// what they seem.

#include "storage/DataFiles.h"
#include "storage/PairCommit.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/FixtureBook.h"
#include "support/VerifyOk.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace linkbar;
using namespace linkbar::storage;
using namespace testsupport;

Q_DECLARE_METATYPE(linkbar::storage::PairCommit::Step)

namespace {

// The book on disk before a save, and the one the save writes.
const QByteArray kOldTree = "Old\r\n\told entry\r\n";
const QByteArray kOldAddresses = "Old\r\nhttp://old.example\r\n";
const QByteArray kNewTree = "New\r\n\tfirst\r\n\tsecond\r\nOther\r\n";
const QByteArray kNewAddresses = "New\r\nhttp://first.example\r\nmailto:second@example.com\r\n"
                                 "Other\r\n";

void fillNewBook(AddressBook& book)
{
    buildTree(book, {"New", ">first", ">second", "Other"});
    book.setLines({"New", "http://first.example", "mailto:second@example.com", "Other"});
}

#ifdef Q_OS_UNIX
PairCommit::Step g_killAt = PairCommit::Step::Done;

void killAtStep(PairCommit::Step step)
{
    if (step == g_killAt)
        ::raise(SIGKILL);
}

// Saves the new book into `folder` in a child process that is killed at `step`: the child's wait
// status, or nothing when the child could not be made or waited for.
std::optional<int> saveKilledAt(PairCommit::Step step, const QString& folder)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        g_killAt = step;
        PairCommit::setStepHook(killAtStep);
        AddressBook book;
        fillNewBook(book);
        // Killed inside: the outcome is never seen.
        (void)SaveAddressBook(book, folder);
        ::_exit(0); // the step never came
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return std::nullopt;
    return status;
}
#endif

// The names in the folder that are not data files.
QStringList othersIn(const QString& folder)
{
    QStringList names = fileNames(folder);
    names.removeAll(kTreeFile);
    names.removeAll(kAddressFile);
    return names;
}

// All the bytes of a literal, NULs included.
template <size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

QStringList unreadCopies(const QString& folder, const QString& fileName)
{
    return QDir(folder).entryList({fileName + ".unread-*"}, QDir::Files, QDir::Name);
}

} // namespace

class TestDataLoss : public QObject
{
    Q_OBJECT
private slots:
    void killAtEveryStep_data();
    void killAtEveryStep();
    void saveAfterACutOffSave_data();
    void saveAfterACutOffSave();
    void leftOversAtStart_data();
    void leftOversAtStart();
    void foreignJournals_data();
    void foreignJournals();
    void partialLoadKeepsTheFiles_data();
    void partialLoadKeepsTheFiles();
    void keptCopiesHaveNamesOfTheirOwn();
    void keptCopiesOncePerContent_data();
    void keptCopiesOncePerContent();
    void changesOnDisk_data();
    void changesOnDisk();
    void savedAside();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void limits_data();
    void limits();
    void linksAmongDataFiles_data();
    void linksAmongDataFiles();
};

void TestDataLoss::killAtEveryStep_data()
{
    QTest::addColumn<PairCommit::Step>("step");
    QTest::addColumn<bool>("linked"); // the data files are links to files in another folder
    QTest::addColumn<bool>("becomesNew");

    using Step = PairCommit::Step;
    const struct
    {
        const char* name;
        Step step;
        bool becomesNew;
    } steps[] = {
        {"opened", Step::Opened, false},
        {"first written", Step::FirstWritten, false},
        {"all written", Step::AllWritten, false},
        {"journal written", Step::JournalWritten, true},
        {"first replaced", Step::FirstReplaced, true},
        {"all replaced", Step::AllReplaced, true},
        {"done", Step::Done, true},
    };
    for (bool linked : {false, true}) {
        for (const auto& s : steps) {
            QTest::addRow("%s%s", s.name, linked ? ", linked" : "")
                << s.step << linked << s.becomesNew;
        }
    }
}

void TestDataLoss::killAtEveryStep()
{
#ifdef Q_OS_UNIX
    QFETCH(PairCommit::Step, step);
    QFETCH(bool, linked);
    QFETCH(bool, becomesNew);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // Where the bytes live: the data folder itself, or the targets of its links.
    const QString home = linked ? elsewhere.path() : dir.path();
    writeDataFiles(home, kOldTree, kOldAddresses);
    if (linked) {
        QVERIFY(QFile::link(QDir(home).filePath(kTreeFile), dir.filePath(kTreeFile)));
        QVERIFY(QFile::link(QDir(home).filePath(kAddressFile), dir.filePath(kAddressFile)));
    }

    // The save runs in a child process that is killed at the step.
    const std::optional<int> status = saveKilledAt(step, dir.path());
    QVERIFY(status.has_value());
    QVERIFY(WIFSIGNALED(*status));
    QCOMPARE(WTERMSIG(*status), SIGKILL);

    // The next start: the pair is all old or all new, and loads whole.
    AddressBook book;
    LoadReport report;
    QVERIFY_OK(LoadAddressBook(book, dir.path(), &report));
    QVERIFY(report.whole);
    QCOMPARE(readFile(dir.filePath(kTreeFile)), becomesNew ? kNewTree : kOldTree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), becomesNew ? kNewAddresses : kOldAddresses);
    // Nothing of the save is left, and links stay links.
    if (linked) {
        QCOMPARE(othersIn(dir.path()), QStringList());
        QCOMPARE(fileNames(home), QStringList({kTreeFile, kAddressFile}));
        QVERIFY(QFileInfo(dir.filePath(kTreeFile)).isSymLink());
        QVERIFY(QFileInfo(dir.filePath(kAddressFile)).isSymLink());
    } else {
        QCOMPARE(fileNames(dir.path()), QStringList({kTreeFile, kAddressFile}));
    }

    // And the next save goes through.
    AddressBook other;
    buildTree(other, {"Z"});
    other.setLines({"Z"});
    QVERIFY_OK(SaveAddressBook(other, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray("Z\r\n"));
    QCOMPARE(readFile(dir.filePath(kAddressFile)), QByteArray("Z\r\n"));
#else
    QSKIP("needs a child process that can be killed at a step");
#endif
}

void TestDataLoss::saveAfterACutOffSave_data()
{
    QTest::addColumn<PairCommit::Step>("step");
    QTest::newRow("journal written") << PairCommit::Step::JournalWritten;
    QTest::newRow("first replaced") << PairCommit::Step::FirstReplaced;
}

// A save that finds what a save cut off after its journal left, with no load between them,
// finishes that one first: the copies it keeps hold the pair that save wrote, whole.
void TestDataLoss::saveAfterACutOffSave()
{
#ifdef Q_OS_UNIX
    QFETCH(PairCommit::Step, step);
    QTemporaryDir dir;
    writeDataFiles(dir.path(), kOldTree, kOldAddresses);
    const std::optional<int> status = saveKilledAt(step, dir.path());
    QVERIFY(status.has_value());
    QVERIFY(WIFSIGNALED(*status));

    AddressBook other;
    buildTree(other, {"Z"});
    other.setLines({"Z"});
    QStringList kept;
    QVERIFY_OK(SaveAddressBook(other, dir.path(), OldFiles::KeepCopies, &kept));
    QCOMPARE(kept.size(), 2);
    QCOMPARE(readFile(kept[0]), kNewTree);
    QCOMPARE(readFile(kept[1]), kNewAddresses);
    QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray("Z\r\n"));
    QCOMPARE(readFile(dir.filePath(kAddressFile)), QByteArray("Z\r\n"));
    QCOMPARE(othersIn(dir.path()).size(), 2); // the copies alone
#else
    QSKIP("needs a child process that can be killed at a step");
#endif
}

void TestDataLoss::leftOversAtStart_data()
{
    // Files beside the old pair when the program starts, as "name=bytes" items.
    QTest::addColumn<QByteArrayList>("present");
    QTest::addColumn<QStringList>("remaining"); // names besides the data files afterwards

    QTest::newRow("new files without a journal")
        << QByteArrayList{"eadress.ead.new=" + kNewTree, "urlmail.ead.new=" + kNewAddresses}
        << QStringList();
    QTest::newRow("temporary files of a file being written")
        << QByteArrayList{"eadress.ead.new.aB3xY9=half",
                          "urlmail.ead.new.Q1w2E3=", "eadress.ead.journal.zz99AA=linkbar"}
        << QStringList();
    QTest::newRow("a journal that is not one")
        << QByteArrayList{"eadress.ead.journal=garbage\n", "eadress.ead.new=" + kNewTree,
                          "urlmail.ead.new=" + kNewAddresses}
        << QStringList();
    QTest::newRow("a journal whose new file is short")
        << QByteArrayList{"eadress.ead.journal=linkbar commit\n36\teadress.ead.new\teadress.ead\n"
                          "56\turlmail.ead.new\turlmail.ead\nend\n",
                          "eadress.ead.new=" + kNewTree.left(10),
                          "urlmail.ead.new=" + kNewAddresses}
        << QStringList();
    QTest::newRow("the user's own files stay")
        << QByteArrayList{"eadress.ead.backup=mine", "urlmail.ead.old=mine",
                          "eadress.ead.new2=mine", "eadress.ead.unread-20260101-120000=mine"}
        << QStringList({"eadress.ead.backup", "eadress.ead.new2",
                        "eadress.ead.unread-20260101-120000", "urlmail.ead.old"});
}

void TestDataLoss::leftOversAtStart()
{
    QFETCH(QByteArrayList, present);
    QFETCH(QStringList, remaining);
    QTemporaryDir dir;
    writeDataFiles(dir.path(), kOldTree, kOldAddresses);
    for (const QByteArray& item : present) {
        const qsizetype equals = item.indexOf('=');
        writeFile(dir.filePath(QString::fromLatin1(item.left(equals))), item.mid(equals + 1));
    }

    AddressBook book;
    QVERIFY_OK(LoadAddressBook(book, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), kOldTree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), kOldAddresses);
    QCOMPARE(othersIn(dir.path()), remaining);
}

namespace {

// A planted file, as "name=bytes", "name/" for a folder, "name|" for a pipe or "name->target"
// for a link. "$ROOT" stands for the folder around the data folder's parent, "$T" and "$A" for
// the sizes of the new tree and address files.
QByteArray expanded(QByteArray text, const QString& root)
{
    return text.replace("$ROOT", QFile::encodeName(root))
        .replace("$T", QByteArray::number(kNewTree.size()))
        .replace("$A", QByteArray::number(kNewAddresses.size()));
}

bool plant(const QString& folder, const QByteArray& item, const QString& root)
{
    if (const qsizetype arrow = item.indexOf("->"); arrow > 0) {
        return QFile::link(QFile::decodeName(expanded(item.mid(arrow + 2), root)),
                           QDir(folder).filePath(QString::fromLatin1(item.left(arrow))));
    }
    if (item.endsWith('/'))
        return QDir(folder).mkdir(QString::fromLatin1(item.chopped(1)));
    if (item.endsWith('|')) {
#ifdef Q_OS_UNIX
        const QString path = QDir(folder).filePath(QString::fromLatin1(item.chopped(1)));
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
        return false;
#endif
    }
    const qsizetype equals = item.indexOf('=');
    writeFile(QDir(folder).filePath(QString::fromLatin1(item.left(equals))),
              expanded(item.mid(equals + 1), root));
    return true;
}

// The names with the date and time of a set-aside name written as "DATE".
QStringList withoutDates(QStringList names)
{
    static const QRegularExpression date(QStringLiteral("rejected-\\d{8}-\\d{6}"));
    for (QString& name : names)
        name.replace(date, QStringLiteral("rejected-DATE"));
    return names;
}

// Every file under the folder with its bytes (a link as "-> target"), to see that none changed.
QStringList contentsUnder(const QString& folder)
{
    QStringList contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            contents << name + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isFile())
            contents << name + QStringLiteral(" = ") +
                            QString::fromLatin1(readFile(info.filePath()).toHex());
        else
            contents << name + QStringLiteral(" (other)");
    }
    contents.sort();
    return contents;
}

} // namespace

void TestDataLoss::foreignJournals_data()
{
    // A journal and new files found beside the pair, which no commit of this program wrote.
    QTest::addColumn<QByteArrayList>("present");
    QTest::addColumn<QStringList>("remaining"); // names besides the data files afterwards

    // Files outside the data folder that an old journal's paths could reach.
    const QByteArray outside = "linkbar commit\n$T\t../../x.new\t../../x\n"
                               "$A\t$ROOT/y.new\t$ROOT/y\nend\n";
    const QByteArray bare = "linkbar commit\n$T\teadress.ead.new\teadress.ead\t1\n"
                            "$A\turlmail.ead.new\turlmail.ead\t1\nend\n";
    const QByteArray bareUntimed = "linkbar commit\n$T\teadress.ead.new\teadress.ead\n"
                                   "$A\turlmail.ead.new\turlmail.ead\nend\n";
    const QString journalAside = QStringLiteral("eadress.ead.journal.rejected-DATE");
    const QStringList allAside = {journalAside, QStringLiteral("eadress.ead.new.rejected-DATE"),
                                  QStringLiteral("urlmail.ead.new.rejected-DATE")};
    // Old data files as long as the new ones: a size alone cannot tell them apart.
    QByteArray sameSizeTree = kNewTree;
    sameSizeTree[0] = 'M';
    QByteArray sameSizeAddresses = kNewAddresses;
    sameSizeAddresses[0] = 'M';

    QTest::newRow("journal names files outside the folder")
        << QByteArrayList{"eadress.ead.journal=" + outside} << QStringList{journalAside};
    QTest::newRow("journal names them percent-encoded")
        << QByteArrayList{"eadress.ead.journal=linkbar commit\n$T\t..%2F..%2Fx.new\t..%2F..%2Fx\n"
                          "$A\t%2Fetc%2Fy.new\t%2Fetc%2Fy\nend\n"}
        << QStringList{journalAside};
    QTest::newRow("journal names the pair the other way round")
        << QByteArrayList{"eadress.ead.journal=linkbar commit\n$T\turlmail.ead.new\turlmail.ead\n"
                          "$A\teadress.ead.new\teadress.ead\nend\n",
                          "eadress.ead.new=" + kNewAddresses, "urlmail.ead.new=" + kNewTree}
        << allAside;
    QTest::newRow("new files are links out of the folder")
        << QByteArrayList{"eadress.ead.journal=" + bareUntimed, "eadress.ead.new->$ROOT/x.new",
                          "urlmail.ead.new->$ROOT/y.new"}
        << allAside;
    QTest::newRow("journal is a folder")
        << QByteArrayList{"eadress.ead.journal/", "eadress.ead.new=" + kNewTree,
                          "urlmail.ead.new=" + kNewAddresses}
        << allAside;
    QTest::newRow("journal is a pipe")
        << QByteArrayList{"eadress.ead.journal|", "eadress.ead.new=" + kNewTree,
                          "urlmail.ead.new=" + kNewAddresses}
        << allAside;
    QTest::newRow("journal is a link")
        << QByteArrayList{"eadress.ead.journal->$ROOT/journal", "eadress.ead.new=" + kNewTree,
                          "urlmail.ead.new=" + kNewAddresses}
        << allAside;
    QTest::newRow("a new file is a folder, no journal")
        << QByteArrayList{"eadress.ead.new/", "urlmail.ead.new=" + kNewAddresses}
        << QStringList{QStringLiteral("eadress.ead.new.rejected-DATE")};
    QTest::newRow("the tree's new file missing, the old tree as long")
        << QByteArrayList{"eadress.ead.journal=" + bare, "eadress.ead=" + sameSizeTree,
                          "urlmail.ead.new=" + kNewAddresses}
        << QStringList();
    QTest::newRow("the tree's new file missing, an untimed journal")
        << QByteArrayList{"eadress.ead.journal=" + bareUntimed, "eadress.ead=" + sameSizeTree,
                          "urlmail.ead.new=" + kNewAddresses}
        << QStringList();
    QTest::newRow("the address file's new file missing, the old one as long")
        << QByteArrayList{"eadress.ead.journal=" + bareUntimed, "eadress.ead.new=" + kNewTree,
                          "urlmail.ead=" + sameSizeAddresses}
        << QStringList();
}

void TestDataLoss::foreignJournals()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArrayList, present);
    QFETCH(QStringList, remaining);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("outer/data"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(root.filePath("x"), "the user's x");
    writeFile(root.filePath("x.new"), kNewTree);
    writeFile(root.filePath("y"), "the user's y");
    writeFile(root.filePath("y.new"), kNewAddresses);
    writeFile(root.filePath("journal"),
              expanded("linkbar commit\n$T\teadress.ead.new\teadress.ead\n"
                       "$A\turlmail.ead.new\turlmail.ead\nend\n",
                       root.path()));
    writeDataFiles(folder, kOldTree, kOldAddresses);
    for (const QByteArray& item : present)
        QVERIFY2(plant(folder, item, root.path()), item.constData());
    const QByteArray tree = readFile(QDir(folder).filePath(kTreeFile));
    const QByteArray addresses = readFile(QDir(folder).filePath(kAddressFile));
    const auto outsideFiles = [&root] {
        QStringList files = contentsUnder(root.path());
        return files.filter(QRegularExpression(QStringLiteral("^(x|y|journal)")));
    };
    const QStringList outsideBefore = outsideFiles();

    // The start: the pair and every file outside stay as they were.
    AddressBook book;
    (void)LoadAddressBook(book, folder);
    QCOMPARE(outsideFiles(), outsideBefore);
    QVERIFY(!QFileInfo(QDir(folder).filePath(kTreeFile)).isSymLink());
    QCOMPARE(readFile(QDir(folder).filePath(kTreeFile)), tree);
    QCOMPARE(readFile(QDir(folder).filePath(kAddressFile)), addresses);
    QCOMPARE(withoutDates(othersIn(folder)), remaining);

    // And saves go through, into the data folder only.
    AddressBook mine;
    fillNewBook(mine);
    QVERIFY_OK(SaveAddressBook(mine, folder));
    QCOMPARE(readFile(QDir(folder).filePath(kTreeFile)), kNewTree);
    QCOMPARE(readFile(QDir(folder).filePath(kAddressFile)), kNewAddresses);
    QCOMPARE(outsideFiles(), outsideBefore);
    QCOMPARE(withoutDates(othersIn(folder)), remaining);
#else
    QSKIP("links and pipes are made the Unix way");
#endif
}

void TestDataLoss::partialLoadKeepsTheFiles_data()
{
    QTest::addColumn<QByteArray>("tree"); // "-" for no file
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<bool>("whole");

    QTest::newRow("both read whole")
        << QByteArray("A\r\n\ta1\r\n") << QByteArray("A\r\nhttp://a1\r\n") << true;
    QTest::newRow("CR LF or not, whole")
        << QByteArray("A\n\ta1") << QByteArray("A\rhttp://a1") << true;
    QTest::newRow("bad level") << QByteArray("A\r\n\t\ta1\r\nB\r\n")
                               << QByteArray("A\r\nhttp://a1\r\nB\r\n") << false;
    QTest::newRow("no tree file") << QByteArray("-") << QByteArray("A\r\nhttp://a1\r\n") << false;
    QTest::newRow("no address file") << QByteArray("A\r\n\ta1\r\n") << QByteArray("-") << false;
    QTest::newRow("NUL in the tree file")
        << bytes("A\r\n\ta1\r\n\0B\r\n") << QByteArray("A\r\nhttp://a1\r\n") << false;
    QTest::newRow("NUL in the address file")
        << QByteArray("A\r\n\ta1\r\n") << bytes("A\r\nhttp://a1\0\r\nB\r\n") << false;
    QTest::newRow("fewer address lines than nodes")
        << QByteArray("A\r\n\ta1\r\n\ta2\r\n") << QByteArray("A\r\nhttp://a1\r\n") << false;
    QTest::newRow("more address lines than nodes")
        << QByteArray("A\r\n") << QByteArray("A\r\nhttp://a1\r\n") << false;
}

void TestDataLoss::partialLoadKeepsTheFiles()
{
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    placeFile(dir.filePath(kTreeFile), tree);
    placeFile(dir.filePath(kAddressFile), addresses);
    writeFile(dir.filePath(kTreeBackup), "tree backup");
    writeFile(dir.filePath(kAddressBackup), "address backup");

    AddressBook book;
    LoadReport report;
    // Some of these loads fail: the report says what was taken in.
    (void)LoadAddressBook(book, dir.path(), &report);
    QCOMPARE(report.whole, whole);
    // The user changes something and saves, as the side bar does. (With fewer address lines than
    // nodes the category's line cannot be added.)
    (void)book.AddCategory("Added");
    QVERIFY_OK(
        SaveAddressBook(book, dir.path(), report.whole ? OldFiles::Replace : OldFiles::KeepCopies));

    // The files as they were are kept, byte for byte, under names of their own.
    const std::pair<QString, QByteArray> originals[] = {{kTreeFile, tree},
                                                        {kAddressFile, addresses}};
    for (const auto& [name, original] : originals) {
        const QStringList copies = unreadCopies(dir.path(), name);
        if (whole || original == "-") {
            QCOMPARE(copies, QStringList());
        } else {
            QCOMPARE(copies.size(), qsizetype(1));
            QCOMPARE(readFile(dir.filePath(copies.first())), original);
        }
    }
    // The backups are not touched, and the data files hold the book.
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), QByteArray("tree backup"));
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray("address backup"));
    QVERIFY(readFile(dir.filePath(kTreeFile)).endsWith("Added\r\n"));
    QByteArray lines;
    for (const QByteArray& line : book.lines())
        lines += line + "\r\n";
    QCOMPARE(readFile(dir.filePath(kAddressFile)), lines);
}

void TestDataLoss::keptCopiesHaveNamesOfTheirOwn()
{
    // Three saves within one second each keep their own copies; none replaces another.
    QTemporaryDir dir;
    AddressBook book;
    fillNewBook(book);
    for (int i = 0; i < 3; ++i) {
        writeDataFiles(dir.path(), "tree " + QByteArray::number(i),
                       "addresses " + QByteArray::number(i));
        QVERIFY_OK(SaveAddressBook(book, dir.path(), OldFiles::KeepCopies));
    }
    QByteArrayList kept;
    for (const QString& name : unreadCopies(dir.path(), kTreeFile))
        kept << readFile(dir.filePath(name));
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, QByteArrayList({"tree 0", "tree 1", "tree 2"}));
    QCOMPARE(unreadCopies(dir.path(), kAddressFile).size(), qsizetype(3));
}

void TestDataLoss::keptCopiesOncePerContent_data()
{
    QTest::addColumn<int>("mode");     // the data files' permissions
    QTest::addColumn<bool>("changed"); // the files change on disk between the saves
    QTest::newRow("owner only, same bytes") << 0600 << false;
    QTest::newRow("readable by all, same bytes") << 0644 << false;
    QTest::newRow("owner only, new bytes") << 0600 << true;
}

void TestDataLoss::keptCopiesOncePerContent()
{
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    QFETCH(bool, changed);
    // A pair that never loads whole: each session saves with KeepCopies over the same files.
    QTemporaryDir dir;
    const auto plantPair = [&](const QByteArray& tag) {
        for (const QString& name : {kTreeFile, kAddressFile}) {
            writeFile(dir.filePath(name), bytes("A\r\n\0") + tag);
            QCOMPARE(::chmod(QFile::encodeName(dir.filePath(name)).constData(), mode_t(mode)), 0);
        }
    };
    plantPair("first");
    AddressBook book;
    QStringList kept;
    QVERIFY_OK(SaveAddressBook(book, dir.path(), OldFiles::KeepCopies, &kept));
    QCOMPARE(kept.size(), qsizetype(2));
    for (int session = 0; session < 3; ++session) {
        plantPair(changed ? "next " + QByteArray::number(session) : QByteArray("first"));
        QVERIFY_OK(SaveAddressBook(book, dir.path(), OldFiles::KeepCopies, &kept));
        QCOMPARE(kept.size(), qsizetype(changed ? 2 : 0));
    }
    for (const QString& name : {kTreeFile, kAddressFile}) {
        const QStringList copies = unreadCopies(dir.path(), name);
        QCOMPARE(copies.size(), qsizetype(changed ? 4 : 1));
        for (const QString& copy : copies) {
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(copy)).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 0777), mode);
        }
    }
#else
    QSKIP("permissions are checked the Unix way");
#endif
}

void TestDataLoss::changesOnDisk_data()
{
    // What happens to the pair on disk between the load and the save.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("changed"); // the files found changed

    const QStringList none;
    const QStringList tree{kTreeFile};
    const QStringList both{kTreeFile, kAddressFile};
    QTest::newRow("nothing") << "nothing" << none;
    QTest::newRow("touched, same bytes") << "touch" << none;
    QTest::newRow("replaced by a file of the same bytes") << "same bytes" << none;
    QTest::newRow("tree file edited") << "tree" << tree;
    QTest::newRow("tree file edited, same size and time") << "same size and time" << tree;
    QTest::newRow("address file edited") << "addresses" << QStringList{kAddressFile};
    QTest::newRow("both edited") << "both" << both;
    QTest::newRow("tree file deleted") << "delete" << tree;
    QTest::newRow("tree file replaced by a link") << "link" << tree;
    QTest::newRow("both made by someone after a load that found none") << "created" << both;
}

void TestDataLoss::changesOnDisk()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, change);
    QFETCH(QStringList, changed);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString treePath = dir.filePath(kTreeFile);
    const QString addressPath = dir.filePath(kAddressFile);
    if (change != "created") {
        writeFile(treePath, kOldTree);
        writeFile(addressPath, kOldAddresses);
    }
    AddressBook book;
    LoadReport report;
    (void)LoadAddressBook(book, dir.path(), &report);
    // A second of the clock passes, as between a load and a save.
    const QDateTime later = QDateTime::currentDateTime().addSecs(5);
    const auto setTime = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };

    if (change == "touch") {
        setTime(treePath, later);
    } else if (change == "same bytes") {
        writeFile(dir.filePath("other"), kOldTree);
        QVERIFY(::rename(QFile::encodeName(dir.filePath("other")).constData(),
                         QFile::encodeName(treePath).constData()) == 0);
    } else if (change == "tree" || change == "both") {
        writeFile(treePath, "Someone else's\r\n");
    } else if (change == "same size and time") {
        const QDateTime time = QFileInfo(treePath).lastModified();
        QByteArray edited = kOldTree;
        edited[0] = 'X';
        writeFile(treePath, edited);
        setTime(treePath, time);
    } else if (change == "delete") {
        QVERIFY(QFile::remove(treePath));
    } else if (change == "link") {
        writeFile(elsewhere.filePath(kTreeFile), kOldTree);
        QVERIFY(QFile::remove(treePath));
        QVERIFY(QFile::link(elsewhere.filePath(kTreeFile), treePath));
    } else if (change == "created") {
        writeFile(treePath, kOldTree);
        writeFile(addressPath, kOldAddresses);
    }
    if (change == "addresses" || change == "both")
        writeFile(addressPath, "Someone else's\r\nhttp://else.example\r\n");

    QCOMPARE(ChangedOnDisk(dir.path(), report.disk), changed);
    // What a save leaves is what the next save compares with.
    QCOMPARE(ChangedOnDisk(dir.path(), DataFilesOnDisk(dir.path())), QStringList());
#else
    QSKIP("links are made the Unix way");
#endif
}

void TestDataLoss::savedAside()
{
    // Keeping both: the book goes to a pair of its own, the data files are not touched.
    QTemporaryDir dir;
    writeDataFiles(dir.path(), kOldTree, kOldAddresses);
    AddressBook book;
    fillNewBook(book);
    QStringList paths;
    QVERIFY_OK(SaveAddressBookAside(book, dir.path(), &paths));
    QVERIFY_OK(SaveAddressBookAside(book, dir.path(), &paths));
    QCOMPARE(paths.size(), qsizetype(2));
    QCOMPARE(readFile(paths.at(0)), kNewTree);
    QCOMPARE(readFile(paths.at(1)), kNewAddresses);
    QCOMPARE(readFile(dir.filePath(kTreeFile)), kOldTree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), kOldAddresses);
    // Two saves, two pairs, each named alike.
    const QStringList others = othersIn(dir.path());
    QCOMPARE(others.size(), qsizetype(4));
    for (const QString& name : others)
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^(eadress|urlmail)\\.ead\\.mine-\\d{8}-\\d{6}(-\\d+)?$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
    QCOMPARE(QFileInfo(paths.at(0)).fileName().mid(7), QFileInfo(paths.at(1)).fileName().mid(7));

    // Word left for the next start names the newest pair, once.
    QCOMPARE(TakeUntoldAside(dir.path()), QStringList());
    QVERIFY_OK(MarkAsideUntold(dir.path()));
    QCOMPARE(TakeUntoldAside(dir.path()), paths);
    QCOMPARE(TakeUntoldAside(dir.path()), QStringList());
    QCOMPARE(othersIn(dir.path()).size(), qsizetype(4));
#ifdef Q_OS_UNIX
    // Word that is a link is not taken: it could not be taken away.
    QVERIFY(
        QFile::link(dir.filePath(kTreeFile), dir.filePath(QString::fromLatin1(kAsideUntoldName))));
    QCOMPARE(TakeUntoldAside(dir.path()), QStringList());
    QVERIFY(QFileInfo(dir.filePath(QString::fromLatin1(kAsideUntoldName))).isSymLink());
    QCOMPARE(readFile(dir.filePath(kTreeFile)), kOldTree);
#endif
}

void TestDataLoss::onlyRegularFilesAreRead_data()
{
#ifdef Q_OS_UNIX
    QTest::addColumn<QString>("special"); // the data file made special
    QTest::addColumn<QString>("kind");    // "fifo" or "zero", a link to /dev/zero
    QTest::addColumn<QString>("error");

    QTest::newRow("tree file is a pipe")
        << kTreeFile << "fifo" << QStringLiteral("Cannot open file eadress.ead");
    QTest::newRow("address file is a pipe")
        << kAddressFile << "fifo" << QStringLiteral("Cannot open file urlmail.ead");
    QTest::newRow("tree file is /dev/zero")
        << kTreeFile << "zero"
        << QStringLiteral("Cannot open file eadress.ead: it is a link to /dev/zero, and only a "
                          "link to a file of your own named eadress.ead is followed");
    QTest::newRow("address file is /dev/zero")
        << kAddressFile << "zero"
        << QStringLiteral("Cannot open file urlmail.ead: it is a link to /dev/zero, and only a "
                          "link to a file of your own named urlmail.ead is followed");
#endif
}

void TestDataLoss::onlyRegularFilesAreRead()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, special);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    writeDataFiles(dir.path(), "A\r\n\ta1\r\n", "A\r\nhttp://a1\r\n");
    const QString path = dir.filePath(special);
    QFile::remove(path);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link("/dev/zero", path));

    // The load does not wait on the pipe, nor read the device for ever.
    AddressBook book;
    LoadReport report;
    const Status s = LoadAddressBook(book, dir.path(), &report);
    QCOMPARE(s.message(), error);
    QVERIFY(!report.whole);
#else
    QSKIP("pipes and devices are Unix files");
#endif
}

void TestDataLoss::limits_data()
{
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("error");

    // The tree file is 9 bytes, the address file 16; each holds 3 lines.
    QTest::newRow("within both") << qint64(16) << 3 << QString();
    QTest::newRow("tree file too long")
        << qint64(8) << 3 << QStringLiteral("File eadress.ead is too large to load");
    QTest::newRow("address file too long")
        << qint64(15) << 3 << QStringLiteral("File urlmail.ead is too large to load");
    QTest::newRow("too many lines")
        << qint64(16) << 2 << QStringLiteral("File eadress.ead is too large to load");
}

void TestDataLoss::limits()
{
    QFETCH(qint64, fileBytes);
    QFETCH(int, lines);
    QFETCH(QString, error);
    QTemporaryDir dir;
    writeDataFiles(dir.path(), "A\r\n\ta\r\n\tb", "A\r\nhttp://a\r\nb\r\n");

    LoadLimits limits;
    limits.fileBytes = fileBytes;
    limits.lines = lines;
    AddressBook book;
    LoadReport report;
    const Status s = LoadAddressBook(book, dir.path(), &report, limits);
    QCOMPARE(s.message(), error);
    QCOMPARE(report.whole, error.isEmpty());
}

namespace {

// What a refused link leads to: bytes no file of the data folder may ever hold.
const QByteArray kSecret = "-----BEGIN PRIVATE KEY-----\r\nsecret\r\n";
// What a session left beside a file it was replacing.
const QByteArray kLeftOver = "left over\r\n";

// Plants what a link leads to, under `root`: "name=bytes" a file ("$OLD" for the old bytes of
// the linked data file), "name/" a folder, "name|" a pipe, "name->target" a link, "name" alone
// nothing (a dangling link's end).
void plantEnd(const QString& root, const QByteArray& item, const QByteArray& old)
{
    const qsizetype arrow = item.indexOf("->");
    const qsizetype equals = item.indexOf('=');
    QByteArray name = item;
    if (arrow > 0)
        name = item.left(arrow);
    else if (equals > 0)
        name = item.left(equals);
    else if (item.endsWith('/') || item.endsWith('|'))
        name.chop(1);
    const QString path = QDir(root).filePath(QFile::decodeName(name));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (arrow > 0) {
        QVERIFY(QFile::link(QFile::decodeName(item.mid(arrow + 2)), path));
    } else if (equals > 0) {
        const QByteArray bytes = item.mid(equals + 1);
        writeFile(path, bytes == "$OLD" ? old : bytes);
    } else if (item.endsWith('/')) {
        QVERIFY(QDir().mkpath(path));
    } else if (item.endsWith('|')) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
}

} // namespace

void TestDataLoss::linksAmongDataFiles_data()
{
    // One data file is a link made in the data folder as `link`, leading into the folder "out"
    // beside it, where `planted` is made (in order). `end` is where the link's chain ends,
    // relative to the folder around both; `followed` whether the rule follows it. "FILE"
    // stands for the linked data file's name.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArrayList>("planted");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("followed");
    QTest::addColumn<bool>("othersFile"); // the end belongs to another user

    const struct
    {
        const char* name;
        QByteArray link;
        QByteArrayList planted;
        const char* end;
        bool followed;
        bool othersFile;
    } rows[] = {
        {"to a file like ~/.bashrc",
         "../out/.bashrc",
         {".bashrc=" + kSecret},
         "out/.bashrc",
         false,
         false},
        {"to a key",
         "$OUT/.ssh/id_rsa",
         {".ssh/id_rsa=" + kSecret},
         "out/.ssh/id_rsa",
         false,
         false},
        {"to a file of its name elsewhere",
         "$OUT/sync/FILE",
         {"sync/FILE=$OLD"},
         "out/sync/FILE",
         true,
         false},
        {"to a file of its name, relative",
         "../out/sync/FILE",
         {"sync/FILE=$OLD"},
         "out/sync/FILE",
         true,
         false},
        {"a chain to a file of its name",
         "$OUT/hop",
         {"sync/FILE=$OLD", "hop->$OUT/sync/FILE"},
         "out/sync/FILE",
         true,
         false},
        {"a chain through a link of its name to a key",
         "$OUT/FILE",
         {".ssh/id_rsa=" + kSecret, "FILE->$OUT/.ssh/id_rsa"},
         "out/.ssh/id_rsa",
         false,
         false},
        {"dangling, to a name of its own",
         "$OUT/sync/FILE",
         {"sync/FILE"},
         "out/sync/FILE",
         false,
         false},
        {"to a folder of its name",
         "$OUT/sync/FILE",
         {"sync/FILE/"},
         "out/sync/FILE",
         false,
         false},
        {"to a pipe of its name", "$OUT/sync/FILE", {"sync/FILE|"}, "out/sync/FILE", false, false},
        {"to someone else's file of its name",
         "$OUT/sync/FILE",
         {"sync/FILE=$OLD"},
         "out/sync/FILE",
         false,
         true},
    };
    for (const QString& file : {kTreeFile, kAddressFile}) {
        for (const auto& row : rows) {
            QTest::addRow("%s, %s", qPrintable(file), row.name)
                << file << row.link << row.planted << QString::fromLatin1(row.end) << row.followed
                << row.othersFile;
        }
    }
    // A chain longer than the rule follows: the data file, then 40 more links.
    QByteArrayList chain{"sync/" + kTreeFile.toLatin1() + "=$OLD",
                         "hop40->$OUT/sync/" + kTreeFile.toLatin1()};
    for (int hop = 39; hop > 0; --hop)
        chain << "hop" + QByteArray::number(hop) + "->$OUT/hop" + QByteArray::number(hop + 1);
    QTest::newRow("eadress.ead, a chain too long")
        << kTreeFile << QByteArray("$OUT/hop1") << chain << "out/hop40" << false << false;
}

void TestDataLoss::linksAmongDataFiles()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, file);
    QFETCH(QByteArray, link);
    QFETCH(QByteArrayList, planted);
    QFETCH(QString, end);
    QFETCH(bool, followed);
    QFETCH(bool, othersFile);
    if (othersFile && ::geteuid() != 0)
        QSKIP("only the superuser can give a file to someone else");

    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    const QString out = root.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(out));
    const QString other = file == kTreeFile ? kAddressFile : kTreeFile;
    const QByteArray old = file == kTreeFile ? kOldTree : kOldAddresses;
    const QByteArray fresh = file == kTreeFile ? kNewTree : kNewAddresses;
    writeFile(QDir(data).filePath(other), file == kTreeFile ? kOldAddresses : kOldTree);
    const auto expand = [&](QByteArray text) {
        return text.replace("$OUT", QFile::encodeName(out)).replace("FILE", file.toLatin1());
    };
    for (const QByteArray& item : planted)
        plantEnd(out, expand(item), old);
    end.replace(QStringLiteral("FILE"), file);
    const QString endPath = root.filePath(end);
    QVERIFY(QFile::link(QFile::decodeName(expand(link)), QDir(data).filePath(file)));
    const QString leadsTo = QFileInfo(QDir(data).filePath(file)).symLinkTarget();
    if (othersFile)
        QCOMPARE(::chown(QFile::encodeName(endPath).constData(), 65534, 65534), 0);
    // What a session cut off left beside where the file ends.
    const bool endIsFile = QFileInfo(endPath).isFile() || !QFileInfo::exists(endPath);
    if (endIsFile)
        writeFile(endPath + ".new", kLeftOver);
    const QStringList outsideBefore = contentsUnder(out);

    // The start: a followed link is read, a refused one named in the box with where it leads.
    AddressBook book;
    LoadReport report;
    const Status loaded = LoadAddressBook(book, data, &report);
    if (followed) {
        QVERIFY_OK(loaded);
        QVERIFY(report.whole);
        // The session left over beside the file is cleared there.
        QVERIFY(!QFileInfo::exists(endPath + ".new"));
    } else {
        QCOMPARE(loaded.message(),
                 QStringLiteral("Cannot open file %1: it is a link to %2, and only a link to a "
                                "file of your own named %1 is followed")
                     .arg(file, endPath));
        QVERIFY(!report.whole);
        // Nothing outside is touched, not even what a session might have left there.
        QCOMPARE(contentsUnder(out), outsideBefore);
    }

    // "Keep both": the pair aside, in the data folder, private when the link is refused.
    AddressBook mine;
    fillNewBook(mine);
    QStringList aside;
    QVERIFY_OK(SaveAddressBookAside(mine, data, &aside));
    QCOMPARE(aside.size(), qsizetype(2));
    for (const QString& path : std::as_const(aside)) {
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(data).absoluteFilePath());
        if (!followed && file == kTreeFile)
            QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // Yes, as the side bar answers it: files not read whole are kept first.
    QStringList kept;
    QVERIFY_OK(SaveAddressBook(mine, data, report.whole ? OldFiles::Replace : OldFiles::KeepCopies,
                               &kept));
    const QFileInfo entry(QDir(data).filePath(file));
    if (followed) {
        // The link stays, and the file it leads to is the one replaced.
        QVERIFY(entry.isSymLink());
        QCOMPARE(entry.symLinkTarget(), leadsTo);
        QCOMPARE(readFile(endPath), fresh);
        QCOMPARE(kept, QStringList());
    } else {
        // The link itself is replaced, by a file of the user's alone; what it led to stays.
        QVERIFY(!entry.isSymLink());
        QVERIFY(entry.isFile());
        QCOMPARE(readFile(entry.filePath()), fresh);
        QCOMPARE(entry.permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(contentsUnder(out), outsideBefore);
        // The other file was not read whole without its partner: only it is kept.
        for (const QString& copy : std::as_const(kept))
            QVERIFY2(QFileInfo(copy).fileName().startsWith(other), qPrintable(copy));
    }
    // No file of the data folder ever holds what a link led to.
    for (const QString& name : fileNames(data))
        QVERIFY2(!readFile(QDir(data).filePath(name)).contains("secret"), qPrintable(name));
    // And the next start reads the pair whole.
    AddressBook next;
    QVERIFY_OK(LoadAddressBook(next, data, &report));
    QVERIFY(report.whole);
#else
    QSKIP("links and pipes are made the Unix way");
#endif
}

QTEST_GUILESS_MAIN(TestDataLoss)
#include "tst_dataloss.moc"
