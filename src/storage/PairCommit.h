#pragma once

#include "model/Status.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace linkbar::storage {

// Replaces several files of one folder together, so that a crash at any moment leaves, after
// the next recover(), either every file new or every file old.
//
// Each new file is first written completely to "<file>.new" and flushed to disk. Then a journal
// "<first file>.journal" gives the new files' sizes and times: from the moment it exists the new
// files are the ones that count. They are renamed over the old files, and the journal goes.
// recover() finishes such a commit after a crash, and removes the new files of a commit that
// never got its journal. A file that is a link is replaced where the link leads when the rule
// for links follows it (DataFilePlace), and the link itself is replaced when it does not; the new
// files, and those recover() removes, lie beside the file that is replaced.
//
// A journal found on disk may not be ours: recover() renames only "<file>.new" over "<file>" for
// the files it is given, never a path the journal names. A journal naming anything else, one
// that is not a plain file, or new files that are not plain files (links, folders, pipes) are
// set aside as "<name>.rejected-" and the date and time, and nothing is renamed into place.
class PairCommit
{
public:
    // The moments of a commit, in order.
    enum class Step {
        Opened,         // the new files are open, nothing written
        FirstWritten,   // the first new file is complete
        AllWritten,     // every new file is complete
        JournalWritten, // the commit is recorded
        FirstReplaced,  // the first new file has replaced its old one
        AllReplaced,    // every file is new; the journal still stands
        Done,           // the journal is gone
    };
    using StepHook = void (*)(Step);
    // Called at each step of every commit; a test stops the process there. Null for none.
    static void setStepHook(StepHook hook);

    // `names` are bare file names of `folder`.
    PairCommit(const QString& folder, const QStringList& names);
    ~PairCommit();
    PairCommit(const PairCommit&) = delete;
    PairCommit& operator=(const PairCommit&) = delete;

    // Opens every new file; what an earlier commit left is finished or cleared first by
    // recover(). Fails with "Cannot create file %s" and the file's name.
    Status open();
    // The new file for the file of that name, one of `names`, open for writing.
    QSaveFile& file(const QString& name);
    // Replaces the old files by the new ones. Fails with "Stream write error"; the old files
    // then stand, unless the journal stayed behind for the next recover() to finish.
    Status commit();

    // Finishes a commit whose journal is complete, and removes new files and journals that no
    // complete commit needs. Does nothing when there is nothing to do. Only the process that
    // holds the folder's lock may call it: another may be in the middle of a commit.
    static void recover(const QString& folder, const QStringList& names);

private:
    QString m_folder;
    QStringList m_names;
    QStringList m_finals; // where each file is replaced: its own path, or its link's target
    std::vector<std::unique_ptr<QSaveFile>> m_files;
};

} // namespace linkbar::storage
