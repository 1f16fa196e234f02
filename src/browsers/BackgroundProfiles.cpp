#include "browsers/BackgroundProfiles.h"

#include <QMetaObject>
#include <utility>

namespace linkbar::browsers {

BackgroundProfiles::BackgroundProfiles(std::vector<BrowserProfile> profiles, Receiver receiver,
                                       Reader reader, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_job(std::make_shared<Job>())
{
    if (!reader) {
        reader = [](const BrowserProfile& profile, BrowserImport::Source& out,
                    const std::atomic<bool>* cancelled) {
            return BrowserImport::read(profile, out, cancelled);
        };
    }
    // The thread holds the job, not this object's members: only the posted delivery comes back.
    m_thread = std::thread(
        [this, job = m_job, profiles = std::move(profiles), reader = std::move(reader)] {
            Result& result = job->result;
            result.sources.resize(profiles.size());
            result.statuses.resize(profiles.size());
            for (size_t i = 0; i < profiles.size() && !job->cancelled.load(); ++i)
                result.statuses[i] = reader(profiles[i], result.sources[i], &job->cancelled);
            if (!job->cancelled.load())
                QMetaObject::invokeMethod(
                    this, [this, job] { deliver(job); }, Qt::QueuedConnection);
        });
}

BackgroundProfiles::~BackgroundProfiles()
{
    m_job->cancelled.store(true);
    if (m_thread.joinable())
        m_thread.join();
    // A result posted meanwhile goes with this object: Qt drops the events posted to it.
}

void BackgroundProfiles::deliver(const std::shared_ptr<Job>& job)
{
    // The thread has posted its last word: it ends at once.
    if (m_thread.joinable())
        m_thread.join();
    m_receiver(std::move(job->result));
}

} // namespace linkbar::browsers
