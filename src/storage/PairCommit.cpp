#include "storage/PairCommit.h"

#include "platform/DiskFiles.h"
#include "platform/ProgramFolder.h"
#include "storage/DataFilePlace.h"
#include "storage/FailureLog.h"
#include "storage/FileMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>

namespace linkbar::storage {

namespace {

PairCommit::StepHook g_stepHook = nullptr;

void reached(PairCommit::Step step)
{
    if (g_stepHook)
        g_stepHook(step);
}

const char kNewSuffix[] = ".new";
const char kJournalSuffix[] = ".journal";
const QByteArray kJournalHead = "linkbar commit";
const QByteArray kJournalEnd = "end";
// A journal is a few lines; anything longer is not one.
const qint64 kJournalReadLimit = qint64{64} * 1024;

QString journalPath(const QString& folder, const QStringList& names)
{
    return platform::inFolder(folder, names.first() + QLatin1String(kJournalSuffix));
}

// Where a save lands for a file: the file itself, the file a link leads to when the rule for
// links follows it, or the link itself when it does not.
QString finalPath(const QString& path)
{
    return DataFilePlace::of(path).target;
}

bool isThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Removes a file of our own making and the temporary files QSaveFile leaves beside it when the
// process ends while writing it ("<name>.XXXXXX").
void removeWithTemporaries(const QString& path)
{
    if (isThere(path) && !QFileInfo(path).isDir())
        QFile::remove(path);
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QStringList candidates =
        folder.entryList({info.fileName() + QStringLiteral(".??????")},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : candidates) {
        if (temporary.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

void syncFolders(const QStringList& paths)
{
    QSet<QString> folders;
    for (const QString& path : paths)
        folders.insert(QFileInfo(path).absolutePath());
    for (const QString& folder : std::as_const(folders))
        platform::DiskFiles::syncFolder(folder);
}

// A file itself, not a link to one, and nothing else (no folder, pipe or device).
bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

qint64 modifiedMs(const QString& path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// One line of the journal: the new file's size and modification time (which the rename keeps),
// then the bare names of the new file and of the file it replaces. Where the files lie is
// never read from the journal: the program knows its own pairs.
struct JournalEntry
{
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since 1970 (UTC); -1 when an older journal has none
    QString temporary;
    QString target;
};

QByteArray journalText(const QStringList& names, const std::vector<JournalEntry>& entries)
{
    QByteArray text = kJournalHead + '\n';
    for (size_t i = 0; i < entries.size(); ++i) {
        const QByteArray name = names.at(static_cast<qsizetype>(i)).toUtf8();
        text += QByteArray::number(entries[i].size) + '\t' + name + kNewSuffix + '\t' + name +
                '\t' + QByteArray::number(entries[i].modified) + '\n';
    }
    return text + kJournalEnd + '\n';
}

enum class Journal {
    NotOne,  // not a journal of ours, or cut short: no commit it speaks for
    Foreign, // names files other than the pair, or is no plain file: set aside, never followed
    Complete,
};

// Reads a journal. Each line must name, in order, the pair the program itself computes: a
// journal naming anything else (another folder, "..", an absolute path) is foreign.
Journal readJournal(const QString& path, const QString& folder, const QStringList& names,
                    std::vector<JournalEntry>& entries)
{
    if (!isPlainFile(path))
        return Journal::Foreign;
    QFile file(path);
    if (!platform::DiskFiles::openRegular(file))
        return Journal::Foreign;
    const QList<QByteArray> lines = file.read(kJournalReadLimit).split('\n');
    // The head, the entries, the end and the empty rest after the last break.
    if (lines.size() < 3 || lines.first() != kJournalHead || lines.last() != QByteArray() ||
        lines.at(lines.size() - 2) != kJournalEnd)
        return Journal::NotOne;
    if (lines.size() - 3 != names.size())
        return Journal::Foreign;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        bool sized = false;
        bool timed = true;
        JournalEntry e;
        if (fields.size() == 3 || fields.size() == 4)
            e.size = fields.at(0).toLongLong(&sized);
        if (fields.size() == 4)
            e.modified = fields.at(3).toLongLong(&timed);
        if (!sized || !timed || e.size < 0)
            return Journal::NotOne;
        // Older journals wrote the names percent-encoded; the data files' names never change.
        const QString& name = names.at(i - 1);
        const QString temporaryName =
            QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(1)));
        const QString targetName = QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(2)));
        if (temporaryName != name + QLatin1String(kNewSuffix) || targetName != name)
            return Journal::Foreign;
        e.target = finalPath(platform::inFolder(folder, name));
        e.temporary = e.target + QLatin1String(kNewSuffix);
        entries.push_back(e);
    }
    return Journal::Complete;
}

// The new file of a commit that has already replaced its old one: the new one gone, and the
// file in place the one the journal describes. A size alone cannot tell an old file from a new
// one: without a time in the journal nothing counts as placed.
bool isPlaced(const JournalEntry& e)
{
    return e.modified >= 0 && !isThere(e.temporary) && isPlainFile(e.target) &&
           QFileInfo(e.target).size() == e.size && modifiedMs(e.target) == e.modified;
}

bool isWaiting(const JournalEntry& e)
{
    return isPlainFile(e.temporary) && QFileInfo(e.temporary).size() == e.size;
}

enum class RollForward { Done, Failed, Unsound };

// Does the renames a complete journal asks for.
RollForward rollForward(const std::vector<JournalEntry>& entries)
{
    // A new file that is not a plain file was not written by a commit.
    for (const JournalEntry& e : entries) {
        if (isThere(e.temporary) && !isPlainFile(e.temporary))
            return RollForward::Unsound;
    }
    // The commit replaces the files in order: the ones already placed come first, every one
    // after them still waits. Anything else would make a mixed pair.
    size_t placed = 0;
    while (placed < entries.size() && isPlaced(entries[placed]))
        ++placed;
    for (size_t i = placed; i < entries.size(); ++i) {
        if (!isWaiting(entries[i])) {
            std::fprintf(stderr, "linkbar: an interrupted save cannot be finished: %s\n",
                         qPrintable(QDir::toNativeSeparators(entries[i].temporary)));
            return RollForward::Done; // nothing sound to do; the journal goes with the rest
        }
    }
    QStringList touched;
    for (size_t i = placed; i < entries.size(); ++i) {
        if (!platform::DiskFiles::replace(entries[i].temporary, entries[i].target))
            return RollForward::Failed;
        touched << entries[i].target;
    }
    syncFolders(touched);
    return RollForward::Done;
}

// Moves what is in the way aside, under a name of its own beside it: "<name>.rejected-" and the
// date and time. Whatever it is, it is renamed, never followed or opened.
void setAside(const QString& path, const QString& stamp)
{
    const QString base = path + QStringLiteral(".rejected-") + stamp;
    QString aside = base;
    for (int n = 2; isThere(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    if (QDir().rename(path, aside))
        std::fprintf(stderr, "linkbar: set aside %s\n",
                     qPrintable(QDir::toNativeSeparators(aside)));
    else
        std::fprintf(stderr, "linkbar: cannot set aside %s\n",
                     qPrintable(QDir::toNativeSeparators(path)));
}

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

void PairCommit::setStepHook(StepHook hook)
{
    g_stepHook = hook;
}

PairCommit::PairCommit(const QString& folder, const QStringList& names)
    : m_folder(folder), m_names(names)
{
}

PairCommit::~PairCommit() = default;

void PairCommit::recover(const QString& folder, const QStringList& names)
{
    const QString journal = journalPath(folder, names);
    const QString stamp = stampNow();
    // The only new files a commit makes: beside each data file, or beside the file its link
    // leads to, as open() places them.
    QStringList temporaries;
    for (const QString& name : names)
        temporaries << finalPath(platform::inFolder(folder, name)) + QLatin1String(kNewSuffix);

    if (isThere(journal)) {
        std::vector<JournalEntry> entries;
        const Journal kind = readJournal(journal, folder, names, entries);
        RollForward rolled = RollForward::Done;
        if (kind == Journal::Complete) {
            rolled = rollForward(entries);
            if (rolled == RollForward::Failed)
                return; // the new files wait for the next start
        }
        if (kind == Journal::Foreign || rolled == RollForward::Unsound) {
            // Nothing it names is followed or renamed into place: the journal and the new
            // files stay aside for the user to judge.
            setAside(journal, stamp);
            for (const QString& temporary : std::as_const(temporaries)) {
                if (isThere(temporary))
                    setAside(temporary, stamp);
            }
        } else {
            QFile::remove(journal);
        }
        syncFolders({journal});
    }
    removeWithTemporaries(journal);
    for (const QString& temporary : std::as_const(temporaries)) {
        // A folder in the way would fail every save.
        if (!QFileInfo(temporary).isSymLink() && QFileInfo(temporary).isDir())
            setAside(temporary, stamp);
        removeWithTemporaries(temporary);
    }
}

Status PairCommit::open()
{
    m_files.clear();
    m_finals.clear();
    for (const QString& name : std::as_const(m_names)) {
        const QByteArray bareName = name.toLatin1();
        const DataFilePlace place = DataFilePlace::of(platform::inFolder(m_folder, name));
        const QString& target = place.target;
        const QFileInfo old(target);
        // As QSaveFile refuses them: a folder in the way, or a file the user made read-only. A
        // link that is not followed is replaced itself, whatever it leads to.
        if (!place.refused() && (old.isDir() || (old.exists() && !old.isWritable())))
            return logFailure(Status::failure(cannotCreateMessage(bareName.constData())), "save",
                              target);
        auto file = std::make_unique<QSaveFile>(target + QLatin1String(kNewSuffix));
        // Never write into the old file in place: a failed save must leave it whole.
        file->setDirectWriteFallback(false);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return logFailure(Status::failure(cannotCreateMessage(bareName.constData())), "save",
                              target, file.get());
        // Readable by no more people than the old file; by the user alone in place of a link
        // whose target is not the user's concern.
        if (place.refused())
            file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else if (old.exists())
            file->setPermissions(old.permissions());
        m_finals << target;
        m_files.push_back(std::move(file));
    }
    reached(Step::Opened);
    return Status::success();
}

QSaveFile& PairCommit::file(const QString& name)
{
    const qsizetype at = m_names.indexOf(name);
    Q_ASSERT(at >= 0 && size_t(at) < m_files.size());
    return *m_files[size_t(at)];
}

Status PairCommit::commit()
{
    std::vector<JournalEntry> entries;
    const auto discard = [&entries](const QString& path, const QFileDevice* file) {
        Status failed = logFailure(Status::failure(writeErrorMessage()), "save", path, file);
        for (const JournalEntry& e : entries)
            QFile::remove(e.temporary);
        return failed;
    };

    // Each new file reaches the disk whole before it bears its name.
    for (size_t i = 0; i < m_files.size(); ++i) {
        QSaveFile& file = *m_files[i];
        if (!platform::DiskFiles::sync(file))
            return discard(m_finals.at(static_cast<qsizetype>(i)), &file);
        entries.push_back({QFileInfo(file.fileName()).size(), modifiedMs(file.fileName()),
                           file.fileName(), m_finals.at(static_cast<qsizetype>(i))});
        reached(i + 1 == m_files.size() ? Step::AllWritten : Step::FirstWritten);
    }

    // The journal: once it is on disk, the new files count.
    const QString journal = journalPath(m_folder, m_names);
    {
        const QByteArray text = journalText(m_names, entries);
        QSaveFile file(journal);
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
            !platform::DiskFiles::sync(file))
            return discard(journal, &file);
    }
    QStringList touched{journal};
    for (const JournalEntry& e : entries)
        touched << e.temporary;
    syncFolders(touched);
    reached(Step::JournalWritten);

    for (size_t i = 0; i < entries.size(); ++i) {
        if (!platform::DiskFiles::replace(entries[i].temporary, entries[i].target)) {
            if (i > 0) // the next start finishes it
                return logFailure(Status::failure(writeErrorMessage()), "save", entries[i].target);
            QFile::remove(journal);
            return discard(entries[i].target, nullptr);
        }
        reached(i + 1 == entries.size() ? Step::AllReplaced : Step::FirstReplaced);
    }
    syncFolders(touched);
    QFile::remove(journal);
    syncFolders({journal});
    reached(Step::Done);
    return Status::success();
}

} // namespace linkbar::storage
