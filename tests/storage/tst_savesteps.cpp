// The order in which a save and a backup put their steps on disk. A kill at any moment cannot
// show a missing sync (the system still writes what it was given); a power cut can. So the
// syncs and renames are watched as they happen, and each row names a step and the two steps it
// must come between.
#include "model/AddressBook.h"
#include "storage/Backup.h"
#include "storage/DataFiles.h"
#include "support/Files.h"
#include "support/FixtureBook.h"
#include "support/RecordingDiskFiles.h"
#include "support/VerifyOk.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;
using namespace linkbar::storage;
using namespace testsupport;

namespace {

enum class Run { Save, SaveKeepingCopies, Backup };

// The index of the first call that `pattern` names (a final "*" matches any rest), from
// `from` on; -1 when there is none.
qsizetype indexOf(const QStringList& calls, const QString& pattern, qsizetype from = 0)
{
    const bool prefix = pattern.endsWith(QLatin1Char('*'));
    const QString text = prefix ? pattern.chopped(1) : pattern;
    for (qsizetype i = from; i < calls.size(); ++i) {
        if (prefix ? calls.at(i).startsWith(text) : calls.at(i) == text)
            return i;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(Run)

class TestSaveSteps : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
};

void TestSaveSteps::order_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("after");  // "" from the start
    QTest::addColumn<QString>("before"); // "" up to the end
    // A name that still stands in the folder when the step is taken; "" for any.
    QTest::addColumn<QString>("standing");

    const QString treeNew = QStringLiteral("sync eadress.ead.new");
    const QString addressNew = QStringLiteral("sync urlmail.ead.new");
    const QString journal = QStringLiteral("sync eadress.ead.journal");
    const QString firstReplace = QStringLiteral("rename eadress.ead.new eadress.ead");
    const QString lastReplace = QStringLiteral("rename urlmail.ead.new urlmail.ead");
    const QString folder = QStringLiteral("syncFolder .");

    for (const Run run : {Run::Save, Run::SaveKeepingCopies}) {
        const char* how = run == Run::Save ? "save" : "save keeping copies";
        const auto row = [how](const char* name) -> QTestData& {
            return QTest::newRow(
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(how), QLatin1String(name))));
        };
        row("the tree file is on disk before the journal") << run << treeNew << "" << journal << "";
        row("the address file is on disk before the journal")
            << run << addressNew << "" << journal << "";
        row("the journal is on disk before the first replace")
            << run << journal << "" << firstReplace << "";
        row("the folder is synced after the journal, before the first replace")
            << run << folder << journal << firstReplace << "";
        row("the tree file replaced first, then the address file")
            << run << lastReplace << firstReplace << ""
            << "";
        // The renames reach the disk before the journal goes: else a power cut could keep the
        // journal's removal and lose a rename, leaving one file new and one old.
        row("the folder is synced after the last replace, while the journal stands")
            << run << folder << lastReplace << ""
            << "eadress.ead.journal";
    }
    // The copies hold what the book lacks: they are on disk before the first file is replaced.
    QTest::newRow("save keeping copies: the tree file's copy before the first replace")
        << Run::SaveKeepingCopies << "sync eadress.ead.unread-*"
        << "" << firstReplace << "";
    QTest::newRow("save keeping copies: the address file's copy before the first replace")
        << Run::SaveKeepingCopies << "sync urlmail.ead.unread-*"
        << "" << firstReplace << "";
    QTest::newRow("save keeping copies: the folder synced after the copies, before the first "
                  "replace")
        << Run::SaveKeepingCopies << folder << "sync urlmail.ead.unread-*" << firstReplace << "";

    // The backup pair: the address file's copy first, then the tree file's, and both names on
    // disk before the backup is reported done.
    QTest::newRow("backup: the address backup, then the tree backup")
        << Run::Backup << "sync eadress.bak"
        << "sync urlmail.bak"
        << ""
        << "";
    QTest::newRow("backup: the folder is synced after the last backup")
        << Run::Backup << folder << "sync eadress.bak"
        << ""
        << "";
}

void TestSaveSteps::order()
{
    QFETCH(Run, run);
    QFETCH(QString, step);
    QFETCH(QString, after);
    QFETCH(QString, before);
    QFETCH(QString, standing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeDataFiles(dir.path(), "Old\r\n", "Old\r\n");
    AddressBook book;
    Node* a = require(book.AddCategory("A"));
    require(book.AddEntry(a, "a1", "http://a1"));

    RecordingDiskFiles disk(dir.path());
    if (run == Run::Backup)
        QVERIFY_OK(CopyDataFilesToBackup(dir.path()));
    else
        QVERIFY_OK(SaveAddressBook(book, dir.path(),
                                   run == Run::Save ? OldFiles::Replace : OldFiles::KeepCopies));

    const QString calls = disk.calls.join(QStringLiteral("\n  "));
    const qsizetype start = after.isEmpty() ? -1 : indexOf(disk.calls, after);
    QVERIFY2(after.isEmpty() || start >= 0,
             qPrintable(QStringLiteral("no \"%1\" among:\n  %2").arg(after, calls)));
    const qsizetype end = before.isEmpty() ? disk.calls.size() : indexOf(disk.calls, before);
    QVERIFY2(end >= 0, qPrintable(QStringLiteral("no \"%1\" among:\n  %2").arg(before, calls)));
    qsizetype at = indexOf(disk.calls, step, start + 1);
    while (at >= 0 && at < end && !standing.isEmpty() && !disk.namesAt.at(at).contains(standing))
        at = indexOf(disk.calls, step, at + 1);
    QVERIFY2(
        at >= 0 && at < end,
        qPrintable(
            QStringLiteral("\"%1\" is missing%2%3%4; the calls were:\n  %5")
                .arg(step, after.isEmpty() ? QString() : QStringLiteral(" after \"%1\"").arg(after),
                     before.isEmpty() ? QString() : QStringLiteral(" before \"%1\"").arg(before),
                     standing.isEmpty() ? QString()
                                        : QStringLiteral(" while %1 stands").arg(standing),
                     calls)));
}

QTEST_GUILESS_MAIN(TestSaveSteps)
#include "tst_savesteps.moc"
