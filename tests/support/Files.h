#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files on disk for the tests' fixtures, and what the tests find there afterwards.
namespace testsupport {

// Writes the file whole; a fixture that cannot be written ends the test program.
void writeFile(const QString& path, const QByteArray& bytes);

// Writes both data files into `folder` whole: the tree file and the address file.
void writeDataFiles(const QString& folder, const QByteArray& tree, const QByteArray& addresses);

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);

// "-" places nothing, "/" a folder, anything else a file with those bytes.
void placeFile(const QString& path, const QByteArray& what);

// Every name in the folder, sorted; left-over temporary files show up here.
QStringList fileNames(const QString& folder);

} // namespace testsupport
