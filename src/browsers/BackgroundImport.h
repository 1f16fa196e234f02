#pragma once

#include "browsers/BrowserImport.h"
#include "model/Status.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace linkbar::browsers {

// Imports asked for by later starts, read on threads of their own as the Favorites category's
// browser source is (BackgroundFavorites), so that the side bar keeps answering while a large
// bookmark file or browser database is read. Each reading is delivered to its own receiver, on
// the thread that owns this object, once it has ended; putting it into the book is left to the
// receiver.
//
// Only a few readings run at a time. Destroying this object drops the readings still running
// and waits for their threads.
class BackgroundImport : public QObject
{
public:
    struct Result
    {
        BrowserImport::Source source;
        Status status; // why there is nothing to import
    };
    using Receiver = std::function<void(Result)>;

    // Readings running at once; start() refuses more.
    static constexpr int kMostReadings = 4;

    explicit BackgroundImport(QObject* parent = nullptr);
    ~BackgroundImport() override;
    BackgroundImport(const BackgroundImport&) = delete;
    BackgroundImport& operator=(const BackgroundImport&) = delete;

    // Starts reading what `path` names (BrowserImport::read). False, and nothing started, when
    // kMostReadings are running already.
    bool start(const QString& path, Receiver receiver);
    // Readings started whose results have not been delivered yet.
    int reading() const { return int(m_jobs.size()); }
    // Waits for every reading still running and delivers the results at once, in the order they
    // were started.
    void finish();

private:
    struct Job
    {
        std::thread thread;
        std::atomic<bool> done{false};
        Result result; // written by the thread before `done`
    };
    void deliver(const std::shared_ptr<Job>& job);

    // Every reading not yet delivered, with its receiver (only touched on the owning thread).
    std::vector<std::pair<std::shared_ptr<Job>, Receiver>> m_jobs;
};

} // namespace linkbar::browsers
