#include "storage/PairCommit.h"

#include "platform/DiskFiles.h"
#include "platform/ProgramFolder.h"
#include "storage/FailureLog.h"
#include "storage/FileMessages.h"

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

// Where a save lands for a file: the file itself, or the file its links lead to (at most 128
// of them, as QSaveFile counts).
QString finalPath(const QString& path)
{
    QFileInfo info(path);
    int links = 128;
    while (--links > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return links > 0 ? info.filePath() : path;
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

// One line of the journal: a new file, the file it replaces, and the new file's size. Paths are
// relative to the data folder, so that a folder moved after a crash still recovers.
struct JournalEntry
{
    qint64 size = -1;
    QString temporary;
    QString target;
};

QByteArray encodePath(const QString& folder, const QString& path)
{
    return QDir(folder).relativeFilePath(path).toUtf8().toPercentEncoding("/");
}

QString decodePath(const QString& folder, const QByteArray& field)
{
    return QDir(folder).absoluteFilePath(QString::fromUtf8(QByteArray::fromPercentEncoding(field)));
}

QByteArray journalText(const QString& folder, const std::vector<JournalEntry>& entries)
{
    QByteArray text = kJournalHead + '\n';
    for (const JournalEntry& e : entries) {
        text += QByteArray::number(e.size) + '\t' + encodePath(folder, e.temporary) + '\t' +
                encodePath(folder, e.target) + '\n';
    }
    return text + kJournalEnd + '\n';
}

// The entries of a complete journal; false for anything else.
bool readJournal(const QString& path, const QString& folder, std::vector<JournalEntry>& entries)
{
    QFile file(path);
    if (!platform::DiskFiles::openRegular(file))
        return false;
    const QList<QByteArray> lines = file.read(kJournalReadLimit).split('\n');
    // The head, the entries, the end and the empty rest after the last break.
    if (lines.size() < 3 || lines.first() != kJournalHead || lines.last() != QByteArray() ||
        lines.at(lines.size() - 2) != kJournalEnd)
        return false;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        bool sized = false;
        JournalEntry e;
        if (fields.size() == 3)
            e.size = fields.at(0).toLongLong(&sized);
        if (!sized || e.size < 0 || fields.at(1).isEmpty() || fields.at(2).isEmpty())
            return false;
        e.temporary = decodePath(folder, fields.at(1));
        e.target = decodePath(folder, fields.at(2));
        entries.push_back(e);
    }
    return true;
}

bool hasSize(const QString& path, qint64 size)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() == size;
}

// Does the renames a complete journal asks for. False when one failed: the journal must stay.
bool rollForward(const std::vector<JournalEntry>& entries)
{
    // Every new file must still be there, or already in place: only then is the commit whole.
    for (const JournalEntry& e : entries) {
        const bool waiting = hasSize(e.temporary, e.size);
        const bool placed = !isThere(e.temporary) && hasSize(e.target, e.size);
        if (!waiting && !placed) {
            std::fprintf(stderr, "linkbar: an interrupted save cannot be finished: %s\n",
                         qPrintable(QDir::toNativeSeparators(e.temporary)));
            return true; // nothing sound to do; the journal goes with the rest
        }
    }
    QStringList touched;
    for (const JournalEntry& e : entries) {
        if (!isThere(e.temporary))
            continue;
        if (!platform::DiskFiles::replace(e.temporary, e.target))
            return false;
        touched << e.target;
    }
    syncFolders(touched);
    return true;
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
    if (isThere(journal)) {
        std::vector<JournalEntry> entries;
        if (readJournal(journal, folder, entries) && entries.size() == size_t(names.size()) &&
            !rollForward(entries))
            return; // the new files wait for the next start
        QFile::remove(journal);
        syncFolders({journal});
    }
    removeWithTemporaries(journal);
    for (const QString& name : names)
        removeWithTemporaries(finalPath(platform::inFolder(folder, name)) +
                              QLatin1String(kNewSuffix));
}

Status PairCommit::open()
{
    recover(m_folder, m_names);
    m_files.clear();
    m_finals.clear();
    for (const QString& name : std::as_const(m_names)) {
        const QByteArray bareName = name.toLatin1();
        const QString path = platform::inFolder(m_folder, name);
        const QString target = finalPath(path);
        const QFileInfo old(target);
        // As QSaveFile refuses them: a folder in the way, or a file the user made read-only.
        // Nor is a device or pipe that a link leads to replaced by a file.
        const bool linkedToSpecial = target != path && old.exists() && !old.isFile();
        if (old.isDir() || (old.exists() && !old.isWritable()) || linkedToSpecial)
            return logFailure(Status::failure(cannotCreateMessage(bareName.constData())), "save",
                              target);
        auto file = std::make_unique<QSaveFile>(target + QLatin1String(kNewSuffix));
        // Never write into the old file in place: a failed save must leave it whole.
        file->setDirectWriteFallback(false);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return logFailure(Status::failure(cannotCreateMessage(bareName.constData())), "save",
                              target, file.get());
        if (old.exists())
            file->setPermissions(old.permissions());
        m_finals << target;
        m_files.push_back(std::move(file));
    }
    reached(Step::Opened);
    return Status::success();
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
        entries.push_back({QFileInfo(file.fileName()).size(), file.fileName(),
                           m_finals.at(static_cast<qsizetype>(i))});
        reached(i + 1 == m_files.size() ? Step::AllWritten : Step::FirstWritten);
    }

    // The journal: once it is on disk, the new files count.
    const QString journal = journalPath(m_folder, m_names);
    {
        const QByteArray text = journalText(m_folder, entries);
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
