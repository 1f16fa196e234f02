/*
 * Turns a book's bytes and the state of its data files into one self-checking file, and such a
 * file back into a book. The record functions describe each data file, and write() lays these out
 * as text lines, followed by both files' bytes and a closing hash. read() goes the other way, from
 * cheap checks to costly ones: the entry on disk, the closing hash, the lines, then a trial load
 * of the tree. rebuild() leans on those checks. No state is kept between calls, but the writing
 * and reading helpers share one format, so a change to either needs the same change in the other.
 */
#include "storage/RecoveryFile.h"

#include "platform/DataFolder.h"
#include "platform/DiskFiles.h"
#include "storage/AddressFile.h"
#include "storage/LineSplitter.h"
#include "storage/TreeFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

namespace linkbar::storage {

namespace {

const char kFirstLine[] = "linkbar-recovery 1";
const char kFileName[] = "recovery file";
// 256 bits are 32 bytes, so 64 hex digits; the trailer is then 4 + 64 + 1 = 69 bytes.
constexpr qsizetype kHashHex = 64;
// "end ", the hash, the line's end.
constexpr qsizetype kTrailerSize = 4 + kHashHex + 1;
// Room for the lines before the book: the folder's path takes the most.
constexpr qint64 kHeaderRoom = qint64{64} * 1024;

// toHex() gives lower-case digits, the only letters isHex() accepts. No bytes still hash to a full
// 64 digits, so the record of a missing file passes the length check too.
QByteArray hashHex(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex();
}

QByteArray kindName(FileOnDisk::Kind kind)
{
    // These words go into the file and must stay the ones readDataFileLine() accepts. None may
    // hold a space, which separates the fields.
    switch (kind) {
    case FileOnDisk::Kind::File:
        return "file";
    case FileOnDisk::Kind::Link:
        return "link";
    case FileOnDisk::Kind::Other:
        return "other";
    case FileOnDisk::Kind::Missing:
        break;
    }
    return "missing";
}

bool isHex(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A whole number as the writer spells it: digits, a minus sign first at most, no more than 18
// digits.
bool toNumber(QByteArrayView text, qint64& number)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    // Eighteen digits stay below 10^18, well inside a qint64, so the sum below cannot overflow. A
    // refused text leaves `number` as it was.
    if (digits.isEmpty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    if (negative)
        number = -number;
    return true;
}

// `file` must come from record() or recordNow(): a default DataFile has an empty hash, and
// readDataFileLine() refuses the line it would give.
QByteArray dataFileLine(const char* name, const RecoveryFile::DataFile& file)
{
    return QByteArray(name) + ' ' + file.kind + ' ' + QByteArray::number(file.size) + ' ' +
           QByteArray::number(file.modified) + ' ' + file.hash + '\n';
}

bool readDataFileLine(QByteArrayView line, const char* name, RecoveryFile::DataFile& file)
{
    // split() keeps empty parts, so a doubled space gives a sixth field and the line is refused.
    // On failure `file` may be half filled; read() then drops it with its local Contents.
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    if (fields.size() != 5 || fields[0] != name)
        return false;
    file.kind = fields[1];
    if (file.kind != "missing" && file.kind != "file" && file.kind != "link" &&
        file.kind != "other")
        return false;
    file.hash = fields[4];
    // A size of -1 is valid: it is what a missing file carries.
    return toNumber(fields[2], file.size) && file.size >= -1 &&
           toNumber(fields[3], file.modified) && file.hash.size() == kHashHex && isHex(file.hash);
}

Status damaged(const QString& why)
{
    return Status::failure(why);
}

// Takes the next line (without its LF) from `bytes` at `at`, no further than `end`.
bool nextLine(QByteArrayView bytes, qsizetype& at, qsizetype end, QByteArrayView& line)
{
    // Cutting the view at `end` keeps the search out of the trailer, whose own LF would otherwise
    // end an unfinished last line.
    const qsizetype lf = bytes.sliced(0, end).indexOf('\n', at);
    if (lf < 0)
        return false;
    line = bytes.sliced(at, lf - at);
    at = lf + 1;
    return true;
}

} // namespace

QString RecoveryFile::pathFor(const QString& stateFolder, const QString& dataFolder)
{
    return QDir(stateFolder)
        .filePath(platform::dataFolderKey(dataFolder) + QStringLiteral(".recovery"));
}

RecoveryFile::DataFile RecoveryFile::record(const FileOnDisk& seen, const QString& path, qint64 cap)
{
    // The bytes the load read are preferred, since the file on disk may have changed after it.
    // `cap` matters only when the disk is read again.
    if (!seen.read)
        return recordNow(path, cap);
    DataFile file;
    file.kind = kindName(seen.kind);
    file.size = seen.size;
    file.modified = seen.modified;
    file.hash = hashHex(seen.content);
    return file;
}

RecoveryFile::DataFile RecoveryFile::recordNow(const QString& path, qint64 cap)
{
    DataFile file;
    const QFileInfo entry(path);
    QByteArray bytes;
    // The link test comes first because isFile() and exists() follow links: a link to a file would
    // count as a file, and a dangling one as missing.
    if (entry.isSymLink())
        file.kind = "link";
    else if (entry.isFile())
        file.kind = "file";
    else if (entry.exists())
        file.kind = "other";
    if (file.kind != "missing") {
        file.size = entry.size();
        file.modified = entry.lastModified().toMSecsSinceEpoch();
        // What cannot be read is recorded as no bytes: it will not match a file that was read.
        if (!ReadWholeFile(path, kFileName, cap, bytes))
            bytes = QByteArray();
    }
    file.hash = hashHex(bytes);
    return file;
}

bool RecoveryFile::sameBytes(const DataFile& one, const DataFile& other)
{
    // The size counts beside the hash: a 120-byte file that could not be read carries the hash of
    // no bytes, as an empty file does, and only the size tells them apart.
    return one.kind == other.kind && one.size == other.size && one.hash == other.hash;
}

Status RecoveryFile::write(const QString& path, const Contents& contents)
{
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    QSaveFile file(path);
    // With the fallback on, QSaveFile would write straight over the old file where it cannot
    // create a temporary one; off, open() fails instead.
    file.setDirectWriteFallback(false);
    // The permissions are narrowed before the first byte is written, so the book's text is not
    // open to other users meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Status::failure(
            QStringLiteral("Cannot create file %1").arg(QString::fromUtf8(name)));
    // The folder goes in as hex because a path may hold spaces or line ends, which would break the
    // line format.
    const QByteArray header =
        QByteArray(kFirstLine) + '\n' + "folder " + contents.folder.toUtf8().toHex() + '\n' +
        dataFileLine("tree", contents.tree) + dataFileLine("addresses", contents.addresses) +
        "book " + QByteArray::number(contents.treeFile.size()) + ' ' +
        QByteArray::number(contents.addressFile.size()) + '\n';
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    // The hash is fed part by part in the order written, which equals one hash over the joined
    // bytes, as read() computes it, without building a second copy of the book.
    for (const QByteArray* part : {&header, &contents.treeFile, &contents.addressFile}) {
        hash.addData(*part);
        if (file.write(*part) != part->size())
            return Status::failure(QStringLiteral("Stream write error"));
    }
    const QByteArray trailer = "end " + hash.result().toHex() + '\n';
    if (file.write(trailer) != trailer.size() || !platform::DiskFiles::system().sync(file))
        return Status::failure(QStringLiteral("Stream write error"));
    // The new name is on disk too: a power cut leaves this file or the one before it.
    if (!platform::DiskFiles::system().syncFolder(QFileInfo(path).path()))
        return Status::failure(QStringLiteral("Stream write error"));
    return Status::success();
}

Status RecoveryFile::read(const QString& path, const QString& folder, Contents& contents,
                          const LoadLimits& limits)
{
    const QFileInfo entry(path);
    // Asked before exists(), which is false for a dangling link and would report it as not there.
    if (entry.isSymLink())
        return damaged(QStringLiteral("it is a link"));
    if (!entry.exists())
        return damaged(QStringLiteral("it is not there"));
    if (!entry.isFile())
        return damaged(QStringLiteral("it is not a regular file"));
    const qint64 cap = 2 * limits.fileBytes + kHeaderRoom;
    QByteArray bytes;
    if (Status s = ReadWholeFile(path, kFileName, cap, bytes); !s)
        return s;

    // The last line vouches for every byte before it.
    if (bytes.size() < kTrailerSize)
        return damaged(QStringLiteral("it is cut off"));
    // A file of 1000 bytes has its body in bytes 0 to 930 and the 69-byte trailer after it. The
    // size check above keeps `body` from going negative.
    const qsizetype body = bytes.size() - kTrailerSize;
    const QByteArrayView trailer = QByteArrayView(bytes).sliced(body);
    if (!trailer.startsWith("end ") || !trailer.endsWith('\n') ||
        trailer.sliced(4, kHashHex) != hashHex(QByteArrayView(bytes).first(body)))
        return damaged(QStringLiteral("it is cut off or damaged"));

    // Everything is gathered here and moved out at the end, so a failure leaves the caller's
    // `contents` untouched.
    Contents read;
    qsizetype at = 0;
    QByteArrayView line;
    if (!nextLine(bytes, at, body, line) || line != kFirstLine)
        return damaged(QStringLiteral("it is not a recovery file"));
    // "folder " has 7 characters and whole bytes take two digits each, so a right line has an odd
    // length: "folder 2f" has 9. fromHex() skips characters that are not hex, so they must be
    // refused here.
    if (!nextLine(bytes, at, body, line) || !line.startsWith("folder ") || line.size() % 2 != 1 ||
        !isHex(line.sliced(7)))
        return damaged(QStringLiteral("its folder line is wrong"));
    read.folder = QString::fromUtf8(QByteArray::fromHex(line.sliced(7).toByteArray()));
    if (read.folder != folder)
        return damaged(QStringLiteral("it belongs to another data folder"));
    if (!nextLine(bytes, at, body, line) || !readDataFileLine(line, "tree", read.tree) ||
        !nextLine(bytes, at, body, line) || !readDataFileLine(line, "addresses", read.addresses))
        return damaged(QStringLiteral("its data file lines are wrong"));
    qint64 treeSize = -1;
    qint64 addressSize = -1;
    if (!nextLine(bytes, at, body, line))
        return damaged(QStringLiteral("its book line is wrong"));
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    // The two sizes must fill the body exactly: with `at` at 300 and a body of 931, sizes 500 and
    // 131 fit, while 500 and 130 are refused. This also keeps the slices below within the bytes.
    if (fields.size() != 3 || fields[0] != "book" || !toNumber(fields[1], treeSize) ||
        !toNumber(fields[2], addressSize) || treeSize < 0 || addressSize < 0 ||
        treeSize > limits.fileBytes || addressSize > limits.fileBytes ||
        at + treeSize + addressSize != body)
        return damaged(QStringLiteral("its book line is wrong"));
    read.treeFile = bytes.sliced(at, qsizetype(treeSize));
    read.addressFile = bytes.sliced(at + qsizetype(treeSize), qsizetype(addressSize));

    // The book must load as the data files would.
    for (const QByteArray* file : {&read.treeFile, &read.addressFile}) {
        // Counting takes a pass over the file, so it is left out when the file has no more bytes
        // than the limit has lines.
        if (file->size() > limits.lines && LineSplitter::count(*file) > limits.lines)
            return damaged(QStringLiteral("its book has too many lines"));
    }
    // A throwaway book takes the trial load, so a tree with an invalid level is refused before
    // rebuild() clears a real one.
    AddressBook scratch;
    if (Status s = readTreeFileShared(scratch, read.treeFile); !s)
        return damaged(QStringLiteral("its book does not load: %1").arg(s.message()));
    contents = std::move(read);
    return Status::success();
}

Status RecoveryFile::rebuild(AddressBook& book, const Contents& contents)
{
    // The old tree and lines are cleared before the new tree is read, so a failure does not bring
    // them back. endReset() runs before the result is looked at, so that a failure too closes the
    // reset.
    book.beginReset();
    book.setLines(AddressLines());
    book.clearTree();
    Status tree = readTreeFileShared(book, contents.treeFile);
    book.endReset();
    if (!tree)
        return tree;
    book.setLines(readAddressFileShared(contents.addressFile));
    return Status::success();
}

QString RecoveryFile::setAside(const QString& path, const QString& why)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QLatin1Char('.') + why + QLatin1Char('-') + stamp;
    QString target = base;
    // The stamp counts whole seconds, so two moves in one second want the same name; the second
    // gets "-2", the next "-3". Links are asked for separately because exists() misses a dangling
    // one, and a POSIX rename would silently replace it.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A rename moves the entry itself, whatever it is, and never follows a link.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) !=
        0)
        return QString();
    return target;
}

} // namespace linkbar::storage
