#pragma once

#include "favorites/FavoritesCategory.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace linkbar::browsers {

// The Favorites category's browser source read on a thread of its own, so that the side bar
// neither waits for it before it first shows nor stops answering the keys while it runs. The
// thread finds the profile, reads its bookmarks and makes the category's entries; the receiver,
// called on the thread that owns this object, puts them into the book.
//
// Only the reading started last is delivered: one started before it, or dropped by cancel(),
// never reaches the receiver, even when it has already ended. Destroying this object drops the
// reading and waits for its thread, which stops early when told to.
class BackgroundFavorites : public QObject
{
public:
    struct Result
    {
        // The category's entries in the browser's order: name and address, GBK bytes.
        favorites::FavoritesEntries entries;
        // Why there are none, when the source could not be read; else empty.
        QString warning;
    };
    using Receiver = std::function<void(Result)>;

    explicit BackgroundFavorites(Receiver receiver, QObject* parent = nullptr);
    ~BackgroundFavorites() override;
    BackgroundFavorites(const BackgroundFavorites&) = delete;
    BackgroundFavorites& operator=(const BackgroundFavorites&) = delete;

    // Starts reading the source a settings value names (a browser key or a profile folder),
    // looking for profiles under `homeFolder`. A reading still running is dropped.
    void start(const QString& source, const QString& homeFolder);
    // Drops the running reading: its result never arrives.
    void cancel();
    // A reading was started and its result has not yet been delivered.
    bool reading() const { return m_current != nullptr; }
    // Waits for the running reading and delivers its result at once.
    void finish();

    // What one reading does, on whichever thread calls it; stops early once `cancelled` is set.
    // Should the memory run out, no entries and the reason.
    static Result read(const QString& source, const QString& homeFolder,
                       const std::atomic<bool>* cancelled = nullptr);

private:
    static Result readSource(const QString& source, const QString& homeFolder,
                             const std::atomic<bool>* cancelled);
    struct Job
    {
        std::thread thread;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> done{false};
        Result result; // written by the thread before `done`
    };
    void deliver(const std::shared_ptr<Job>& job);
    // Joins the threads whose reading has ended.
    void reap();

    Receiver m_receiver;
    std::vector<std::shared_ptr<Job>> m_jobs; // every thread not yet joined
    std::shared_ptr<Job> m_current;           // the reading whose result is awaited
};

} // namespace linkbar::browsers
