/*
 * Keeps unsaved changes of the book in a file and offers them again at the next start. start()
 * first settles a file left behind, by rebuilding the book, saving a copy or setting the file
 * aside, and only then creates the writer. From then on changed() marks the book dirty and arms a
 * timer, and writeOut() hands a snapshot to the background writer. The absence of a writer, the
 * closed flag and the quiet count each keep changes from being written, so the order of start(),
 * flush() and discard() matters.
 */
#include "ui/SideBarRecovery.h"

#include "model/AddressBook.h"
#include "platform/DataFolder.h"
#include "platform/ProgramFolder.h"
#include "storage/BookSnapshot.h"
#include "storage/RecoveryFile.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarServices.h"
#include "ui/TreeModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace linkbar::ui {

namespace {

const char kRecoverQuestion[] = "上次退出前的修改没有保存，要恢复吗?";
// The data files changed after the recovery file was written: it is never applied over them.
const char kKeepAsideQuestion[] = "上次退出前的修改没有保存，但数据文件后来被别的程序改过。\n"
                                  "要把那些修改另存在数据文件旁边吗?";
// Where the changes went; the paths follow.
const char kKeptAsideNotice[] = "上次退出前的修改另存为：";

void tell(const QString& line)
{
    std::fprintf(stderr, "linkbar: %s\n", line.toLocal8Bit().constData());
}

} // namespace

SideBarRecovery::SideBarRecovery(AddressBook& book, TreeModel& model,
                                 const SideBarServices& services, QWidget* window)
    : QObject(window), m_book(book), m_services(services), m_window(window)
{
    // Without a recovery folder the path stays empty, start() returns early and no writer is made;
    // the other methods take the missing writer as their sign to do nothing.
    if (!m_services.recoveryFolder.isEmpty())
        m_path = storage::RecoveryFile::pathFor(m_services.recoveryFolder, m_services.dataFolder);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SideBarRecovery::writeOut);
    connect(&model, &TreeModel::bookChanged, this, &SideBarRecovery::changed);
}

SideBarRecovery::~SideBarRecovery() = default;

QString SideBarRecovery::path() const
{
    return m_path;
}

void SideBarRecovery::start(const storage::DiskState& onDisk)
{
    if (m_path.isEmpty())
        return;
    // Comes before the writer exists, so changes made to the book while the old file is dealt with
    // are ignored by changed().
    offer(onDisk);
    m_writer = std::make_unique<storage::BackgroundRecovery>(m_path, m_services.dataFolder, onDisk);
}

void SideBarRecovery::offer(const storage::DiskState& onDisk)
{
    const QFileInfo entry(m_path);
    // exists() follows links and is false for a dangling one; the second test lets such a link
    // through to be read and set aside as damaged.
    if (!entry.exists() && !entry.isSymLink())
        return;
    const QString folder = platform::canonicalDataFolder(m_services.dataFolder);
    storage::RecoveryFile::Contents contents;
    if (const Status read = storage::RecoveryFile::read(m_path, folder, contents); !read) {
        // Never a question and never a change to the data files: the file goes aside, and the
        // start goes on.
        const QString aside = storage::RecoveryFile::setAside(m_path, QStringLiteral("damaged"));
        tell(QStringLiteral("the recovery file %1 was not used (%2)%3")
                 .arg(QDir::toNativeSeparators(m_path), read.message(),
                      aside.isEmpty()
                          ? QStringLiteral(" and could not be set aside")
                          : QStringLiteral("; it is now ") + QDir::toNativeSeparators(aside)));
        return;
    }
    // Whether the data files are still those the changes started from.
    const QString treePath = platform::inFolder(folder, QLatin1String(storage::kTreeFileName));
    const QString addressPath =
        platform::inFolder(folder, QLatin1String(storage::kAddressFileName));
    // Both files must match: a change to either the tree or the addresses alone is enough to rule
    // out rebuilding the open book.
    const bool same =
        storage::RecoveryFile::sameBytes(contents.tree,
                                         storage::RecoveryFile::record(onDisk.tree, treePath)) &&
        storage::RecoveryFile::sameBytes(
            contents.addresses, storage::RecoveryFile::record(onDisk.addresses, addressPath));
    if (!same) {
        keepAside(contents);
        return;
    }
    // Whatever is not Yes counts as No, and even then the file is renamed aside and not deleted.
    if (m_services.messageBoxes->askYesNo(m_window, QString::fromUtf8(kRecoverQuestion)) !=
        MessageBoxes::Answer::Yes) {
        if (storage::RecoveryFile::setAside(m_path, QStringLiteral("discarded")).isEmpty())
            tell(QStringLiteral("the recovery file %1 could not be set aside")
                     .arg(QDir::toNativeSeparators(m_path)));
        return;
    }
    // The file already holds the book as it now is: it stays until the next save or No.
    const Quiet quiet(*this);
    // A failed rebuild is only told on standard error; the start goes on and the file stays in
    // place.
    if (const Status rebuilt = storage::RecoveryFile::rebuild(m_book, contents); !rebuilt)
        tell(rebuilt.message());
}

void SideBarRecovery::keepAside(const storage::RecoveryFile::Contents& contents)
{
    if (m_services.messageBoxes->askYesNo(m_window, QString::fromUtf8(kKeepAsideQuestion)) !=
        MessageBoxes::Answer::Yes) {
        if (storage::RecoveryFile::setAside(m_path, QStringLiteral("discarded")).isEmpty())
            tell(QStringLiteral("the recovery file %1 could not be set aside")
                     .arg(QDir::toNativeSeparators(m_path)));
        return;
    }
    // The changes are rebuilt in a book of their own, so the one loaded from the newer data files
    // stays untouched.
    AddressBook recovered;
    QStringList paths;
    Status saved = storage::RecoveryFile::rebuild(recovered, contents);
    if (saved)
        saved = storage::SaveAddressBookAside(recovered, m_services.dataFolder, &paths);
    if (!saved) {
        // The file stays: the next start offers it again.
        m_services.messageBoxes->showError(m_window, saved.message());
        return;
    }
    // Removed only after the copy was saved, so the changes are on disk in at least one place
    // throughout.
    QFile::remove(m_path);
    QString notice = QString::fromUtf8(kKeptAsideNotice);
    for (const QString& path : std::as_const(paths))
        notice += QLatin1Char('\n') + QDir::toNativeSeparators(path);
    m_services.messageBoxes->showNotice(m_window, notice);
}

void SideBarRecovery::changed()
{
    if (!m_writer || m_closed || m_quiet > 0)
        return;
    // Set before the timer is looked at: a change made while a write is already due is covered by
    // that write.
    m_dirty = true;
    // A running timer is not restarted, or steady changes would put the write off again and again.
    if (m_timer->isActive())
        return;
    // At once (once the change's event is done), or when the pace allows.
    const qint64 since = m_lastWrite.isValid() ? m_lastWrite.elapsed() : kPaceMs;
    // A change 300 ms after the last write waits 500 ms; after 2000 ms, or before the first write,
    // the wait is 0.
    m_timer->start(int(std::max<qint64>(0, kPaceMs - since)));
}

void SideBarRecovery::writeOut()
{
    if (!m_dirty || m_closed)
        return;
    m_dirty = false;
    m_lastWrite.start();
    // The snapshot takes in the whole book, so quiet changes reach the file along with the user's
    // next one.
    m_writer->write(storage::BookSnapshot::of(m_book));
}

void SideBarRecovery::flush()
{
    if (!m_writer || m_closed)
        return;
    m_timer->stop();
    // A clean book is still written while the writer is busy, because its last snapshot may not be
    // on disk yet.
    if (!m_dirty && !m_writer->busy())
        return;
    m_dirty = false;
    // Failures are on standard error already; there is nobody else to tell.
    (void)m_writer->writeNow(storage::BookSnapshot::of(m_book));
}

void SideBarRecovery::discard()
{
    // Nothing here resets this flag: later changes, timer calls and flushes return early, so the
    // removed file is not written again.
    m_closed = true;
    m_timer->stop();
    if (m_writer)
        m_writer->remove();
}

void SideBarRecovery::finishWrites()
{
    // A write still waiting for its pace is started now, so that finish() below waits for it too.
    if (m_timer->isActive()) {
        m_timer->stop();
        writeOut();
    }
    if (m_writer)
        m_writer->finish();
}

} // namespace linkbar::ui
