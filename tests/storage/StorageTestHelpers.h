#pragma once

#include "model/AddressBook.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <sys/resource.h>
#include <vector>

// Small helpers shared by the storage tests: books written as short texts, files on disk, and
// ways to make writes fail.
namespace storagetest {

using linkbar::AddressBook;
using linkbar::Node;

inline QByteArray withoutLeadingBlanks(const QByteArray& text)
{
    qsizetype n = 0;
    while (n < text.size() && (text[n] == ' ' || text[n] == '\t'))
        ++n;
    return text.sliced(n);
}

// The tree as "A(a1,a2),B(b1)", so a whole shape fits in one table cell.
inline QByteArray shape(const AddressBook& book, bool stripLeadingBlanks = false)
{
    QByteArray out;
    // Iterative, as trees may be deep: open brackets are closed when the depth falls.
    int open = 0;
    int previous = -1;
    book.forEachPreOrder([&](const Node* node, int depth) {
        if (depth > previous) {
            if (previous >= 0) {
                out += '(';
                ++open;
            }
        } else {
            for (int d = previous; d > depth; --d) {
                out += ')';
                --open;
            }
            out += ',';
        }
        out += stripLeadingBlanks ? withoutLeadingBlanks(node->text()) : node->text();
        previous = depth;
    });
    out += QByteArray(open, ')');
    return out;
}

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

// Takes the write permission from a folder while it lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        m_old = QFile::permissions(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolder() { QFile::setPermissions(m_folder, m_old); }

    // False when this process may write there all the same (as the superuser may).
    bool blocksWrites() const
    {
        QFile probe(QDir(m_folder).filePath("probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_folder;
    QFile::Permissions m_old;
};

// Lets no file grow beyond a size while it lives, as a full disk would.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_oldHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_ERR;
    bool m_active = false;
};

} // namespace storagetest
