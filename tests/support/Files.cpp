/*
 * Writes, reads and lists fixture files as raw bytes, with failed writes ending the program and
 * failed reads giving a marker.
 */
#include "support/Files.h"

#include "support/DataFileNames.h"

#include <QDir>
#include <QFile>

namespace testsupport {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // WriteOnly empties a file that is already there; a short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

void writeDataFiles(const QString& folder, const QByteArray& tree, const QByteArray& addresses)
{
    writeFile(QDir(folder).filePath(kTreeFile), tree);
    writeFile(QDir(folder).filePath(kAddressFile), addresses);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void placeFile(const QString& path, const QByteArray& what)
{
    if (what == "/") {
        // mkpath makes missing parents as well and succeeds when the folder already exists.
        if (!QDir().mkpath(path))
            qFatal("cannot make the fixture folder %s", qPrintable(path));
    } else if (what != "-") {
        writeFile(path, what);
    }
}

QStringList fileNames(const QString& folder)
{
    // Without Hidden, names that start with a dot would not be listed on Unix.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace testsupport
