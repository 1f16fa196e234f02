#pragma once

#include "model/Status.h"
#include "storage/BookSnapshot.h"
#include "storage/DataFiles.h"
#include "storage/RecoveryFile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace linkbar::storage {

// Writes a data folder's recovery file on a thread of its own, so that the side bar never waits
// for the disk while the user works. One write runs at a time; a snapshot handed over while one
// runs waits for it, and a newer one replaces it there (only the latest book matters). The
// data files as the book's changes started from them (`base`) are recorded in every write;
// their hashes are taken once, by the first write.
//
// A write that fails says so on standard error, once until one succeeds again. Destroying this
// object waits for the running write.
class BackgroundRecovery : public QObject
{
public:
    BackgroundRecovery(const QString& path, const QString& dataFolder, const DiskState& base,
                       QObject* parent = nullptr);
    ~BackgroundRecovery() override;
    BackgroundRecovery(const BackgroundRecovery&) = delete;
    BackgroundRecovery& operator=(const BackgroundRecovery&) = delete;

    const QString& path() const { return m_path; }

    // Writes the snapshot in the background.
    void write(BookSnapshot snapshot);
    // Waits for the running write, drops the waiting one and writes this snapshot here, now.
    Status writeNow(const BookSnapshot& snapshot);
    // Waits for the running write, drops the waiting one and removes the file. Nothing is
    // written after it.
    void remove();
    // Waits until every write handed over has ended.
    void finish();
    // A write runs or waits.
    bool busy() const { return m_running != nullptr || m_waiting.has_value(); }
    // Writes that ended, whether they succeeded or not.
    int writesDone() const { return m_writesDone; }

    // What one write does, on whichever thread calls it: the file for `snapshot`, `base` hashed
    // first when `recorded` lacks it.
    struct Base
    {
        DiskState disk;
        std::optional<RecoveryFile::DataFile> tree;
        std::optional<RecoveryFile::DataFile> addresses;
    };
    static Status writeFile(const QString& path, const QString& dataFolder, Base& base,
                            const BookSnapshot& snapshot);

private:
    struct Job
    {
        std::thread thread;
        std::atomic<bool> done{false};
        BookSnapshot snapshot;
        Base base;
        Status status; // written by the thread before `done`
    };
    void start(BookSnapshot snapshot);
    void ended(const std::shared_ptr<Job>& job);
    void join();
    void report(const Status& status);

    QString m_path;
    QString m_folder; // the data folder's canonical path
    Base m_base;
    std::shared_ptr<Job> m_running;
    std::optional<BookSnapshot> m_waiting;
    bool m_removed = false;
    bool m_failing = false;
    int m_writesDone = 0;
};

} // namespace linkbar::storage
