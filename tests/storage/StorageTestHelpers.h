#pragma once

#include "BookShape.h"
#include "model/AddressBook.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

// Small helpers shared by the storage tests: books written as short texts and files on disk.
namespace storagetest {

using linkbar::AddressBook;
using linkbar::Node;

using booktest::shape;

// Builds a tree from records in pre-order; each leading '>' is one level.
inline void buildTree(AddressBook& book, const QByteArrayList& records)
{
    std::vector<Node*> path;
    for (const QByteArray& record : records) {
        qsizetype depth = 0;
        while (depth < record.size() && record[depth] == '>')
            ++depth;
        path.resize(size_t(depth));
        path.push_back(book.appendNode(depth ? path.back() : nullptr, record.sliced(depth)));
    }
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// "-" places nothing, "/" a folder, anything else a file with those bytes.
inline void placeFile(const QString& path, const QByteArray& what)
{
    if (what == "/")
        QDir().mkpath(path);
    else if (what != "-")
        writeFile(path, what);
}

// Every name in the folder, sorted; left-over temporary files show up here.
inline QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace storagetest
