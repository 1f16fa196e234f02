#pragma once

#include "browsers/BrowserImport.h"
#include "browsers/BrowserProfile.h"
#include "model/Status.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace linkbar::browsers {

// The browser profiles the import dialog lists, read on a thread of their own as the Favorites
// category's browser source is (BackgroundFavorites), so that the dialog shows and answers while
// they are read. The reading starts with this object and reads every profile in turn; its result
// is delivered to the receiver, on the thread that owns this object, once the last one has been
// read.
//
// Destroying this object drops the reading: its thread is told to stop and waited for, and a
// result not yet delivered never is.
class BackgroundProfiles : public QObject
{
public:
    struct Result
    {
        // One of each per profile, in the order given: what it holds, and why it holds nothing
        // when it could not be read.
        std::vector<BrowserImport::Source> sources;
        std::vector<Status> statuses;
    };
    using Receiver = std::function<void(Result)>;
    // How one profile is read, on the reading's thread; it may stop early once `cancelled` is
    // set. BrowserImport::read when none is given.
    using Reader = std::function<Status(const BrowserProfile& profile, BrowserImport::Source& out,
                                        const std::atomic<bool>* cancelled)>;

    BackgroundProfiles(std::vector<BrowserProfile> profiles, Receiver receiver,
                       Reader reader = Reader(), QObject* parent = nullptr);
    ~BackgroundProfiles() override;
    BackgroundProfiles(const BackgroundProfiles&) = delete;
    BackgroundProfiles& operator=(const BackgroundProfiles&) = delete;

private:
    struct Job
    {
        std::atomic<bool> cancelled{false};
        Result result; // written by the thread before the delivery is posted
    };
    void deliver(const std::shared_ptr<Job>& job);

    Receiver m_receiver;
    std::shared_ptr<Job> m_job;
    std::thread m_thread;
};

} // namespace linkbar::browsers
