/*
 * Writes book snapshots to a recovery file on a worker thread, one write at a time. A snapshot
 * that arrives during a write waits, and the end of that write starts it. The worker touches only
 * its job; the result comes back through a queued call to ended, which alone takes over the job's
 * base. The members have no lock, so the methods must be called on the thread this object lives
 * in.
 */
#include "storage/BackgroundRecovery.h"

#include "platform/DataFolder.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QMetaObject>
#include <cstdio>
#include <new>
#include <system_error>

namespace linkbar::storage {

BackgroundRecovery::BackgroundRecovery(const QString& path, const QString& dataFolder,
                                       const DiskState& base, QObject* parent)
    : QObject(parent), m_path(path), m_folder(platform::canonicalDataFolder(dataFolder))
{
    m_base.disk = base;
}

BackgroundRecovery::~BackgroundRecovery()
{
    // Dropped before the join, because ended would otherwise start another write for it.
    m_waiting.reset();
    join();
    // The delivery posted meanwhile goes with this object: Qt drops the events posted to it.
}

Status BackgroundRecovery::writeFile(const QString& path, const QString& dataFolder, Base& base,
                                     const BookSnapshot& snapshot)
{
    try {
        // Each record is made once and kept in base, so later writes that get the same base back
        // skip this work.
        if (!base.tree)
            base.tree = RecoveryFile::record(
                base.disk.tree, platform::inFolder(dataFolder, QString::fromLatin1(kTreeFileName)));
        if (!base.addresses)
            base.addresses = RecoveryFile::record(
                base.disk.addresses,
                platform::inFolder(dataFolder, QString::fromLatin1(kAddressFileName)));
        RecoveryFile::Contents contents;
        contents.folder = dataFolder;
        contents.tree = *base.tree;
        contents.addresses = *base.addresses;
        contents.treeFile = snapshot.treeFile();
        contents.addressFile = snapshot.addressFile();
        return RecoveryFile::write(path, contents);
    } catch (const std::bad_alloc&) {
        return Status::failure(QStringLiteral("not enough memory"));
    }
}

void BackgroundRecovery::write(BookSnapshot snapshot)
{
    if (m_removed)
        return;
    if (m_running) {
        // Only the newest snapshot waits: if B and then C arrive while A is being written, C
        // replaces B and B is never written.
        m_waiting = std::move(snapshot);
        return;
    }
    start(std::move(snapshot));
}

void BackgroundRecovery::start(BookSnapshot snapshot)
{
    auto job = std::make_shared<Job>();
    job->snapshot = std::move(snapshot);
    job->base = m_base;
    m_running = job;
    const QString path = m_path;
    const QString folder = m_folder;
    try {
        // The thread holds the job, not this object's members: only the posted delivery comes
        // back.
        job->thread = std::thread([this, job, path, folder] {
            job->status = writeFile(path, folder, job->base, job->snapshot);
            job->done.store(true);
            QMetaObject::invokeMethod(
                this, [this, job] { ended(job); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the write is done here.
        job->status = writeFile(path, folder, job->base, job->snapshot);
        job->done.store(true);
        ended(job);
    }
}

void BackgroundRecovery::ended(const std::shared_ptr<Job>& job)
{
    // After a join the job has already been ended, yet its queued delivery still arrives; it no
    // longer matches m_running and is ignored, so no write counts twice.
    if (job != m_running || !job->done.load())
        return;
    if (job->thread.joinable())
        job->thread.join();
    m_running.reset();
    ++m_writesDone;
    m_base = std::move(job->base);
    report(job->status);
    if (m_waiting && !m_removed) {
        BookSnapshot next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next));
    }
}

void BackgroundRecovery::join()
{
    if (!m_running)
        return;
    // A copy is needed: ended takes a reference and resets m_running, which would empty its own
    // argument.
    const std::shared_ptr<Job> job = m_running;
    if (job->thread.joinable())
        job->thread.join();
    ended(job);
}

void BackgroundRecovery::finish()
{
    // One join is not enough, since ended may start the waiting snapshot.
    while (m_running)
        join();
}

Status BackgroundRecovery::writeNow(const BookSnapshot& snapshot)
{
    // The snapshot given here supersedes the waiting one. Joining next keeps two writes off the
    // file and brings m_base up to date.
    m_waiting.reset();
    join();
    if (m_removed)
        return Status::success();
    Status status = writeFile(m_path, m_folder, m_base, snapshot);
    ++m_writesDone;
    report(status);
    return status;
}

void BackgroundRecovery::remove()
{
    m_waiting.reset();
    // A write still running could put the file back after its removal.
    join();
    m_removed = true;
    QFile::remove(m_path);
}

void BackgroundRecovery::report(const Status& status)
{
    if (status) {
        m_failing = false;
        return;
    }
    if (m_failing)
        return;
    // Only the first failure in a row is printed: fail, fail, success, fail gives two messages.
    m_failing = true;
    std::fprintf(stderr, "linkbar: cannot write the recovery file %s: %s\n",
                 QFile::encodeName(m_path).constData(), status.message().toLocal8Bit().constData());
}

} // namespace linkbar::storage
