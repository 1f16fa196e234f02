#include "browsers/BackgroundImport.h"

#include <QMetaObject>
#include <algorithm>

namespace linkbar::browsers {

BackgroundImport::BackgroundImport(QObject* parent) : QObject(parent) {}

BackgroundImport::~BackgroundImport()
{
    for (const auto& [job, receiver] : m_jobs) {
        if (job->thread.joinable())
            job->thread.join();
    }
    // A result posted meanwhile goes with this object: Qt drops the events posted to it.
}

bool BackgroundImport::start(const QString& path, Receiver receiver)
{
    if (int(m_jobs.size()) >= kMostReadings)
        return false;
    auto job = std::make_shared<Job>();
    m_jobs.emplace_back(job, std::move(receiver));
    // The thread holds the job, not this object's members: only the posted delivery comes back.
    job->thread = std::thread([this, job, path] {
        // A browser key is not taken here: the path is a file or a profile folder.
        job->result.status = BrowserImport::read(path, {}, job->result.source);
        job->done.store(true);
        QMetaObject::invokeMethod(
            this, [this, job] { deliver(job); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundImport::finish()
{
    while (!m_jobs.empty()) {
        const std::shared_ptr<Job> job = m_jobs.front().first;
        if (job->thread.joinable())
            job->thread.join();
        deliver(job);
    }
}

void BackgroundImport::deliver(const std::shared_ptr<Job>& job)
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [&job](const auto& entry) { return entry.first == job; });
    // Already delivered by finish().
    if (it == m_jobs.end() || !job->done.load())
        return;
    if (job->thread.joinable())
        job->thread.join();
    const Receiver receiver = std::move(it->second);
    m_jobs.erase(it);
    receiver(std::move(job->result));
}

} // namespace linkbar::browsers
