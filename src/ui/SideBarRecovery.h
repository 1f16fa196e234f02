#pragma once

#include "storage/BackgroundRecovery.h"
#include "storage/DataFiles.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

class QTimer;
class QWidget;

namespace linkbar {
class AddressBook;
}

namespace linkbar::ui {

class TreeModel;
struct SideBarServices;

// The side bar's recovery file of unsaved changes (storage::RecoveryFile): offered at start-up
// when the last run ended without saving, kept up to date in the background after every change
// the user makes, brought up to date at once when the bar is ended by a signal, and removed when
// the close question is answered. Without a recovery folder in the services it does nothing.
//
// Pace: a change is written at once, in the background; while changes go on, at most one write
// starts every kPaceMs, so that every change is on disk within a second of being made.
class SideBarRecovery : public QObject
{
public:
    static constexpr int kPaceMs = 800;

    SideBarRecovery(AddressBook& book, TreeModel& model, const SideBarServices& services,
                    QWidget* window);
    ~SideBarRecovery() override;
    SideBarRecovery(const SideBarRecovery&) = delete;
    SideBarRecovery& operator=(const SideBarRecovery&) = delete;

    // Start-up, after the load: a recovery file of this data folder asks whether to rebuild the
    // book from it (or, when the data files changed since, whether to keep it as a copy beside
    // them); a damaged one is set aside with a line on standard error. Then the book is watched,
    // its changes counted from the data files as `onDisk` describes them.
    void start(const storage::DiskState& onDisk);

    // The changes made while one lives are not the user's (the Favorites category's rebuild):
    // they alone never write the file.
    class Quiet
    {
    public:
        explicit Quiet(SideBarRecovery& recovery) : m_recovery(recovery) { ++m_recovery.m_quiet; }
        ~Quiet() { --m_recovery.m_quiet; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        SideBarRecovery& m_recovery;
    };

    // Brings the file up to date now, on this thread: the bar is about to end without asking.
    void flush();
    // The close question was answered: the changes are saved or let go, and the file goes.
    void discard();

    // The recovery file's path; empty when there is none.
    QString path() const;
    // Writes handed to the background that ended (for tests).
    int writesDone() const { return m_writer ? m_writer->writesDone() : 0; }
    // Waits for the writes handed over (for tests).
    void finishWrites();

private:
    void changed();
    void writeOut();
    void offer(const storage::DiskState& onDisk);
    void keepAside(const storage::RecoveryFile::Contents& contents);

    AddressBook& m_book;
    const SideBarServices& m_services;
    QWidget* m_window;
    QString m_path;
    std::unique_ptr<storage::BackgroundRecovery> m_writer;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_lastWrite; // since the last write started
    int m_quiet = 0;
    bool m_dirty = false;
    bool m_closed = false;
};

} // namespace linkbar::ui
