#include "storage/DataFiles.h"

#include "platform/DiskFiles.h"
#include "platform/ProgramFolder.h"
#include "storage/AddressFile.h"
#include "storage/DataFilePlace.h"
#include "storage/FailureLog.h"
#include "storage/FileCopy.h"
#include "storage/FileMessages.h"
#include "storage/LineSplitter.h"
#include "storage/PairCommit.h"
#include "storage/TreeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

namespace linkbar::storage {

namespace {

QString pathOf(const QString& folder, const char* fileName)
{
    return platform::inFolder(folder, QString::fromLatin1(fileName));
}

// The two data files, the tree file first.
QStringList dataFileNames()
{
    return {QLatin1String(kTreeFileName), QLatin1String(kAddressFileName)};
}

// The whole of an open file, no more than `cap` bytes of it, also when it grows while it is
// read; a failure names the file.
Status readOpened(QFile& file, const char* fileName, qint64 cap, QByteArray& content)
{
    switch (platform::DiskFiles::readWhole(file, cap, content)) {
    case platform::DiskFiles::WholeRead::Read:
        return Status::success();
    case platform::DiskFiles::WholeRead::TooLarge:
        return Status::failure(tooLargeMessage(fileName));
    case platform::DiskFiles::WholeRead::Failed:
        break;
    }
    return Status::failure(cannotOpenMessage(fileName));
}

// The whole file in memory, or a failure naming the file. Only a regular file is read, through
// a link only as the rule for links allows, and no more of it than the limits allow, also when
// it grows while it is read.
Status readWhole(const QString& folder, const char* fileName, const LoadLimits& limits,
                 QByteArray& content)
{
    const DataFilePlace place = DataFilePlace::of(pathOf(folder, fileName));
    if (place.refused())
        return Status::failure(place.refusal(fileName));
    QFile file;
    if (!place.open(file))
        return Status::failure(cannotOpenMessage(fileName));
    return readOpened(file, fileName, limits.fileBytes, content);
}

// Reads a file and checks its number of lines against the limits. `lineCount`, when given, is
// set to the number of lines where they were counted, to -1 otherwise.
Status readLines(const QString& folder, const char* fileName, const LoadLimits& limits,
                 QByteArray& content, qsizetype* lineCount = nullptr)
{
    if (lineCount)
        *lineCount = -1;
    Status s = readWhole(folder, fileName, limits, content);
    if (!s)
        return s;
    // Each line takes at least one byte: only a file of more bytes than the limit has lines to
    // count.
    if (content.size() > limits.lines) {
        const qsizetype lines = LineSplitter::count(content);
        if (lines > limits.lines)
            return Status::failure(tooLargeMessage(fileName));
        if (lineCount)
            *lineCount = lines;
    }
    return Status::success();
}

Status loadTree(AddressBook& book, const QString& folder, const LoadLimits& limits, bool& cutShort,
                QByteArray& content)
{
    Status s = readLines(folder, kTreeFileName, limits, content);
    if (!s)
        return s;
    bool endsAtNul = false;
    s = readTreeFileShared(book, content, &endsAtNul);
    cutShort = cutShort || endsAtNul;
    return s;
}

// The address file as read, on its own thread while the tree file is read.
struct AddressLoad
{
    Status status;
    AddressLines lines;
    bool cutShort = false;
    QByteArray content;
};

void loadAddresses(AddressLoad& load, const QString& folder, const LoadLimits& limits)
{
    try {
        qsizetype lineCount = -1;
        load.status = readLines(folder, kAddressFileName, limits, load.content, &lineCount);
        if (load.status)
            load.lines = readAddressFileShared(load.content, &load.cutShort, lineCount);
    } catch (const std::bad_alloc&) {
        load.lines = AddressLines();
        load.content = QByteArray();
        load.status = Status::failure(outOfMemoryMessage(kAddressFileName));
    }
}

// Reads the address file on a thread of its own, or here when no thread can start.
class AddressReader
{
public:
    AddressReader(const QString& folder, const LoadLimits& limits)
        : m_folder(folder), m_limits(limits)
    {
        try {
            m_thread = std::thread([this] { loadAddresses(m_load, m_folder, m_limits); });
        } catch (const std::system_error&) {
            loadAddresses(m_load, m_folder, m_limits);
        }
    }
    ~AddressReader() { wait(); }
    AddressReader(const AddressReader&) = delete;
    AddressReader& operator=(const AddressReader&) = delete;

    AddressLoad& result()
    {
        wait();
        return m_load;
    }

private:
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    QString m_folder;
    LoadLimits m_limits;
    AddressLoad m_load;
    std::thread m_thread;
};

// The file's entry as it is now; links are not followed except to see what they lead to.
FileOnDisk lookAt(const QString& path)
{
    FileOnDisk f;
    const QFileInfo entry(path);
    if (entry.isSymLink()) {
        f.kind = FileOnDisk::Kind::Link;
        f.linkTarget = entry.symLinkTarget();
    } else if (entry.isFile()) {
        f.kind = FileOnDisk::Kind::File;
    } else if (entry.exists()) {
        f.kind = FileOnDisk::Kind::Other;
    }
    if (f.kind != FileOnDisk::Kind::Missing) {
        f.size = entry.size();
        f.modified = entry.lastModified().toMSecsSinceEpoch();
        f.replaced = entry.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch();
    }
    return f;
}

// Whether the data file at `path` holds exactly `bytes`.
bool holds(const QString& path, const QByteArray& bytes)
{
    QFile file;
    if (!DataFilePlace::of(path).open(file) || file.size() != bytes.size())
        return false;
    constexpr qint64 kChunk = qint64{64} * 1024;
    for (qsizetype at = 0;;) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            return !file.error() && at == bytes.size();
        if (chunk.size() > bytes.size() - at ||
            chunk != QByteArrayView(bytes).sliced(at, chunk.size()))
            return false;
        at += chunk.size();
    }
}

bool unchanged(const QString& path, const FileOnDisk& seen)
{
    const FileOnDisk now = lookAt(path);
    if (now.kind != seen.kind || now.linkTarget != seen.linkTarget)
        return false;
    if (now.kind == FileOnDisk::Kind::Missing)
        return true;
    if (now.size == seen.size && now.modified == seen.modified && now.replaced == seen.replaced)
        return true;
    // Touched, or written again with the same bytes: only the bytes count.
    return seen.read && now.size == seen.size && holds(path, seen.content);
}

bool isThereAt(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// A name beside the file that nothing else uses: "<file>.unread-<stamp>", "-2" and so on
// appended should a file of that name exist already.
QString unreadCopyPath(const QString& folder, const char* fileName, const QString& stamp)
{
    const QString base = pathOf(folder, fileName) + QStringLiteral(".unread-") + stamp;
    QString path = base;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = base + QLatin1Char('-') + QString::number(n);
    return path;
}

// Whether a data file and a regular file hold the same bytes. Sizes first: only files of one
// size are read.
bool sameBytes(const DataFilePlace& one, const QString& other)
{
    if (QFileInfo(one.target).size() != QFileInfo(other).size())
        return false;
    QFile a;
    QFile b(other);
    if (!one.open(a) || !platform::DiskFiles::openRegular(b))
        return false;
    constexpr qint64 kChunk = qint64{64} * 1024;
    for (;;) {
        const QByteArray x = a.read(kChunk);
        const QByteArray y = b.read(kChunk);
        if (x != y)
            return false;
        if (x.isEmpty())
            return !a.error() && !b.error();
    }
}

// A copy kept earlier that holds the same bytes as the data file, if there is one.
bool alreadyKept(const QString& folder, const char* fileName, const DataFilePlace& source)
{
    const QDir dir(folder);
    const QStringList copies =
        dir.entryList({QLatin1String(fileName) + QStringLiteral(".unread-*")},
                      QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System);
    return std::any_of(copies.begin(), copies.end(),
                       [&](const QString& copy) { return sameBytes(source, dir.filePath(copy)); });
}

// Copies each data file, as it is on disk, to a name of its own beside it, readable by those
// who could read the file. A file that is not there, not a regular file, a refused link, or
// already kept with the same bytes needs no copy. Adds the paths of the new copies to `kept`.
Status keepCopies(const QString& folder, QStringList& kept)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const char* fileName : {kTreeFileName, kAddressFileName}) {
        const DataFilePlace source = DataFilePlace::of(pathOf(folder, fileName));
        if (source.refused() || !QFileInfo(source.target).isFile() ||
            alreadyKept(folder, fileName, source))
            continue;
        const QString copyPath = unreadCopyPath(folder, fileName, stamp);
        const QByteArray copyName = QFileInfo(copyPath).fileName().toLatin1();
        QSaveFile copy(copyPath);
        copy.setDirectWriteFallback(false);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Status::failure(cannotCreateMessage(copyName.constData()));
        // Before a byte is written: the copy is never readable by more people than the file.
        if (!copy.setPermissions(QFileInfo(source.target).permissions()))
            return Status::failure(cannotCreateMessage(copyName.constData()));
        Status copied = copyFileInto(source.path, fileName, copy);
        if (!copied)
            return copied;
        if (!platform::DiskFiles::sync(copy))
            return Status::failure(writeErrorMessage());
        kept << copyPath;
    }
    return Status::success();
}

} // namespace

QString settingsFilePath(const QString& dataFolder)
{
    return pathOf(dataFolder, kSettingsFileName);
}

Status ReadWholeFile(const QString& path, const char* fileName, qint64 cap, QByteArray& content)
{
    QFile file(path);
    if (!platform::DiskFiles::openRegular(file))
        return Status::failure(cannotOpenMessage(fileName));
    return readOpened(file, fileName, cap, content);
}

Status LoadAddressBook(AddressBook& book, const QString& folder, LoadReport* report,
                       const LoadLimits& limits, CutOffSave cutOff)
{
    if (report)
        report->whole = false;
    if (cutOff == CutOffSave::Recover)
        PairCommit::recover(folder, dataFileNames());

    // Looked at before they are read: a change made meanwhile shows at the save.
    DiskState disk;
    disk.tree = lookAt(pathOf(folder, kTreeFileName));
    disk.addresses = lookAt(pathOf(folder, kAddressFileName));
    if (report)
        report->disk = disk;

    bool cutShort = false;
    QByteArray treeContent;
    book.beginReset();
    book.setLines(AddressLines());
    book.clearTree();
    // The address file is read meanwhile; it is taken in only after a whole tree.
    AddressReader addressReader(folder, limits);
    Status tree;
    try {
        tree = loadTree(book, folder, limits, cutShort, treeContent);
    } catch (const std::bad_alloc&) {
        // What was read is let go: the memory is needed to go on.
        book.clearTree();
        tree = Status::failure(outOfMemoryMessage(kTreeFileName));
    }
    book.endReset();
    // Without a whole tree the address file is not read: the address list stays empty.
    if (!tree)
        return tree;

    AddressLoad& addresses = addressReader.result();
    if (!addresses.status)
        return addresses.status;
    book.setLines(std::move(addresses.lines));
    cutShort = cutShort || addresses.cutShort;
    if (report) {
        report->whole = !cutShort && size_t(book.nodeCount()) == book.lines().size();
        // The book shares these bytes: keeping them costs no memory while it holds them.
        report->disk.tree.content = treeContent;
        report->disk.tree.read = true;
        report->disk.addresses.content = addresses.content;
        report->disk.addresses.read = true;
    }
    return Status::success();
}

LoadAhead::LoadAhead(const QString& folder, const LoadLimits& limits)
    : m_folder(folder), m_limits(limits)
{
    try {
        m_thread = std::thread([this] { load(); });
    } catch (const std::system_error&) {
        // finishInto() loads.
    }
}

LoadAhead::~LoadAhead()
{
    if (m_thread.joinable())
        m_thread.join();
}

void LoadAhead::load()
{
    try {
        m_status = LoadAddressBook(m_book, m_folder, &m_report, m_limits);
    } catch (const std::bad_alloc&) {
        // What was read goes: the memory is needed to go on.
        m_book.clearTree();
        m_book.setLines(AddressLines());
        m_report = LoadReport();
        m_status = Status::failure(outOfMemoryMessage(kTreeFileName));
    }
    m_done = true;
}

Status LoadAhead::finishInto(AddressBook& book, LoadReport* report)
{
    if (m_thread.joinable())
        m_thread.join();
    if (!m_done)
        load();
    book.takeOver(m_book);
    if (report)
        *report = std::move(m_report);
    return m_status;
}

DiskState DataFilesOnDisk(const QString& folder)
{
    return {lookAt(pathOf(folder, kTreeFileName)), lookAt(pathOf(folder, kAddressFileName))};
}

QStringList ChangedOnDisk(const QString& folder, const DiskState& seen)
{
    QStringList changed;
    if (!unchanged(pathOf(folder, kTreeFileName), seen.tree))
        changed << QLatin1String(kTreeFileName);
    if (!unchanged(pathOf(folder, kAddressFileName), seen.addresses))
        changed << QLatin1String(kAddressFileName);
    return changed;
}

Status CheckLoadable(const AddressBook& book, const LoadLimits& limits)
{
    struct File
    {
        const char* name;
        qint64 bytes;
        qint64 lines;
    };
    const File files[] = {
        {kTreeFileName, treeFileSize(book), qint64(book.nodeCount())},
        {kAddressFileName, addressFileSize(book.lines()), qint64(book.lines().size())},
    };
    for (const File& file : files) {
        if (file.bytes > limits.fileBytes)
            return Status::failure(
                tooLargeToSaveMessage(file.name, file.bytes, limits.fileBytes, "bytes"));
        if (file.lines > limits.lines)
            return Status::failure(
                tooLargeToSaveMessage(file.name, file.lines, limits.lines, "lines"));
    }
    return Status::success();
}

Status SaveAddressBookAside(const AddressBook& book, const QString& folder, QStringList* paths,
                            const LoadLimits& limits)
{
    if (Status fits = CheckLoadable(book, limits); !fits)
        return fits;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // One stamp for both, free for both.
    QString suffix = QStringLiteral(".mine-") + stamp;
    for (int n = 2; isThereAt(pathOf(folder, kTreeFileName) + suffix) ||
                    isThereAt(pathOf(folder, kAddressFileName) + suffix);
         ++n)
        suffix = QStringLiteral(".mine-") + stamp + QLatin1Char('-') + QString::number(n);
    const QString treePath = pathOf(folder, kTreeFileName) + suffix;
    const QString addressPath = pathOf(folder, kAddressFileName) + suffix;
    const QByteArray treeName = QFileInfo(treePath).fileName().toLatin1();
    const QByteArray addressName = QFileInfo(addressPath).fileName().toLatin1();

    QSaveFile tree(treePath);
    QSaveFile addresses(addressPath);
    for (QSaveFile* file : {&tree, &addresses}) {
        file->setDirectWriteFallback(false);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return logFailure(Status::failure(cannotCreateMessage(
                                  (file == &tree ? treeName : addressName).constData())),
                              "save", file->fileName(), file);
    }
    // Readable by no more people than the data files; by the user alone when the tree file is
    // a link that is not followed.
    const DataFilePlace treePlace = DataFilePlace::of(pathOf(folder, kTreeFileName));
    const QFileInfo treeFile(treePlace.target);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (treePlace.refused()) {
        tree.setPermissions(ownerOnly);
        addresses.setPermissions(ownerOnly);
    } else if (treeFile.isFile()) {
        tree.setPermissions(treeFile.permissions());
        addresses.setPermissions(treeFile.permissions());
    }
    if (!writeTreeFile(book, tree) || !writeAddressFile(book.lines(), addresses))
        return logFailure(Status::failure(writeErrorMessage()), "save", {&tree, &addresses});
    if (!tree.commit())
        return logFailure(Status::failure(writeErrorMessage()), "save", treePath, &tree);
    if (!addresses.commit()) {
        QFile::remove(treePath); // never half a pair
        return logFailure(Status::failure(writeErrorMessage()), "save", addressPath, &addresses);
    }
    if (paths)
        *paths = QStringList{treePath, addressPath};
    return Status::success();
}

Status MarkAsideUntold(const QString& folder)
{
    QSaveFile file(pathOf(folder, kAsideUntoldName));
    file.setDirectWriteFallback(false);
    const QByteArray text =
        "linkbar saved your list beside the data files (\"*.mine-\" and the date "
        "and time); its next start says where.\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !platform::DiskFiles::sync(file))
        return Status::failure(cannotCreateMessage(kAsideUntoldName));
    return Status::success();
}

QStringList TakeUntoldAside(const QString& folder)
{
    // Only a file that is no link, lest the word be one that cannot be taken away.
    const QString untold = pathOf(folder, kAsideUntoldName);
    const QFileInfo word(untold);
    if (word.isSymLink() || !word.isFile())
        return {};
    QFile::remove(untold);

    const QDir dir(folder);
    const QString treePrefix = QLatin1String(kTreeFileName) + QStringLiteral(".mine-");
    const QString addressPrefix = QLatin1String(kAddressFileName) + QStringLiteral(".mine-");
    // The names end in the date and time: the last name is the newest pair.
    const QFileInfoList trees = dir.entryInfoList({treePrefix + QLatin1Char('*')},
                                                  QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                                  QDir::Name | QDir::Reversed);
    for (const QFileInfo& tree : trees) {
        const QFileInfo addresses(
            dir.filePath(addressPrefix + tree.fileName().mid(treePrefix.size())));
        if (addresses.isFile() && !addresses.isSymLink())
            return {tree.filePath(), addresses.filePath()};
    }
    return {};
}

Status SaveAddressBook(const AddressBook& book, const QString& folder, OldFiles oldFiles,
                       QStringList* keptCopies, const LoadLimits& limits)
{
    // Before anything on disk changes: a book the next load would refuse stays unsaved.
    if (Status fits = CheckLoadable(book, limits); !fits)
        return fits;
    // A save cut off earlier is finished first, once for the whole save: the copies keep what
    // is really there, and the new files are opened where nothing of it is left.
    PairCommit::recover(folder, dataFileNames());
    if (oldFiles == OldFiles::KeepCopies) {
        QStringList kept;
        Status copied = keepCopies(folder, kept);
        if (keptCopies)
            *keptCopies = kept;
        if (!copied)
            return copied;
    }

    PairCommit pair(folder, dataFileNames());
    Status opened = pair.open();
    if (!opened)
        return opened;
    QSaveFile& treeFile = pair.file(QLatin1String(kTreeFileName));
    if (!writeTreeFile(book, treeFile))
        return logFailure(Status::failure(writeErrorMessage()), "save",
                          pathOf(folder, kTreeFileName), &treeFile);
    QSaveFile& addressFile = pair.file(QLatin1String(kAddressFileName));
    if (!writeAddressFile(book.lines(), addressFile))
        return logFailure(Status::failure(writeErrorMessage()), "save",
                          pathOf(folder, kAddressFileName), &addressFile);
    return pair.commit();
}

} // namespace linkbar::storage
