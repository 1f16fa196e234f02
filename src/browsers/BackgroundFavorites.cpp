/*
 * Reads a browser's bookmarks on a thread of their own and hands the entries, or a warning, to the
 * receiver. Each start makes a job shared by the thread and this object; m_current is the one job
 * whose result is still wanted, while m_jobs keeps each job until its thread is joined. A finished
 * thread posts a delivery to this object's event loop, and finish delivers without waiting for
 * that loop. Both ways meet in deliver, which lets a job through once.
 */
#include "browsers/BackgroundFavorites.h"

#include "browsers/BrowserBookmarks.h"
#include "browsers/BrowserFavorites.h"
#include "browsers/BrowserProfiles.h"
#include "browsers/FavoritesSource.h"

#include <QMetaObject>
#include <algorithm>
#include <new>

namespace linkbar::browsers {

BackgroundFavorites::BackgroundFavorites(Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver))
{
}

// Waits for the threads, cancelled ones included, because they post to `this` and must not outlive
// it.
BackgroundFavorites::~BackgroundFavorites()
{
    cancel();
    for (const std::shared_ptr<Job>& job : m_jobs) {
        job->cancelled.store(true);
        if (job->thread.joinable())
            job->thread.join();
    }
    // A result posted meanwhile goes with this object: Qt drops the events posted to it.
}

BackgroundFavorites::Result BackgroundFavorites::read(const QString& source,
                                                      const QString& homeFolder,
                                                      const std::atomic<bool>* cancelled)
{
    // Whatever the source holds, the memory running out ends only this reading.
    try {
        return readSource(source, homeFolder, cancelled);
    } catch (const std::bad_alloc&) {
        Result result;
        result.warning =
            QStringLiteral("not enough memory to read the browser's bookmarks for the Favorites "
                           "source %1")
                .arg(source);
        return result;
    }
}

BackgroundFavorites::Result BackgroundFavorites::readSource(const QString& source,
                                                            const QString& homeFolder,
                                                            const std::atomic<bool>* cancelled)
{
    Result result;
    const std::optional<BrowserProfile> profile =
        FavoritesSource::resolve(source, BrowserProfiles::find(homeFolder));
    if (!profile) {
        result.warning =
            QStringLiteral("no browser bookmarks found for the Favorites source %1").arg(source);
        return result;
    }
    BrowserBookmarks bookmarks;
    bookmarks.cancelled = cancelled;
    if (const Status status = BrowserBookmarks::read(*profile, bookmarks); !status) {
        result.warning = status.message();
        return result;
    }
    // A cancelled reading answers with neither entries nor a warning.
    if (bookmarks.isCancelled())
        return result;
    result.entries = favoritesEntries(bookmarks);
    return result;
}

void BackgroundFavorites::start(const QString& source, const QString& homeFolder)
{
    cancel();
    reap();
    auto job = std::make_shared<Job>();
    m_current = job;
    // Destroying a std::thread that is still joinable ends the program, so the job stays listed
    // until it is joined.
    m_jobs.push_back(job);
    // The thread holds the job, not this object's members: only the posted delivery comes back.
    job->thread = std::thread([this, job, source, homeFolder] {
        job->result = read(source, homeFolder, &job->cancelled);
        // Set after the result is written: whoever sees `done` may read the result.
        job->done.store(true);
        if (!job->cancelled.load())
            QMetaObject::invokeMethod(
                this, [this, job] { deliver(job); }, Qt::QueuedConnection);
    });
}

// Does not wait: the thread may run on, and its job stays in m_jobs for a later reap or the
// destructor.
void BackgroundFavorites::cancel()
{
    if (m_current)
        m_current->cancelled.store(true);
    m_current.reset();
}

void BackgroundFavorites::finish()
{
    if (!m_current)
        return;
    // A copy, because deliver resets m_current while it still uses the job it was given.
    const std::shared_ptr<Job> job = m_current;
    if (job->thread.joinable())
        job->thread.join();
    deliver(job);
}

void BackgroundFavorites::deliver(const std::shared_ptr<Job>& job)
{
    // Turns away a job that was cancelled, replaced or already delivered, such as the posted
    // delivery that arrives after finish.
    if (job != m_current || !job->done.load())
        return;
    m_current.reset();
    Result result = std::move(job->result);
    reap();
    // Called last, with m_current already empty, so that the receiver may start the next reading.
    m_receiver(std::move(result));
}

void BackgroundFavorites::reap()
{
    // Running jobs move to the front and are kept. An ended one has at most its posting left to
    // do, so the join is short.
    const auto ended =
        std::stable_partition(m_jobs.begin(), m_jobs.end(),
                              [](const std::shared_ptr<Job>& job) { return !job->done.load(); });
    for (auto it = ended; it != m_jobs.end(); ++it) {
        if ((*it)->thread.joinable())
            (*it)->thread.join();
    }
    m_jobs.erase(ended, m_jobs.end());
}

} // namespace linkbar::browsers
