/*
 * Builds the two data files of a test address book in memory and writes them to a folder. The
 * constructor appends one line per node to both byte arrays in the same pass, so line i of the
 * tree file and line i of the address file belong to the same node. Names and addresses come from
 * running counters, not from chance, so a given size repeats exactly.
 */
#include "BookGenerator.h"

#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "storage/DataFiles.h"

#include <QSaveFile>
#include <QStringList>

namespace linkbar::bench {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit(); if a step before it fails, an existing file
    // keeps its old bytes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

BookGenerator::BookGenerator(int categories, int entriesPerCategory)
{
    const QStringList topics = {QStringLiteral("新闻资讯"), QStringLiteral("软件下载"),
                                QStringLiteral("学习资料"), QStringLiteral("朋友邮箱"),
                                QStringLiteral("购物网站"), QStringLiteral("技术论坛")};
    const QStringList sites = {QStringLiteral("新浪网"),       QStringLiteral("搜狐"),
                               QStringLiteral("网易邮箱"),     QStringLiteral("天极网软件频道"),
                               QStringLiteral("中文编程论坛"), QStringLiteral("王小明")};
    // Each kind of name once in GBK; the numbers are plain ASCII.
    std::vector<QByteArray> topicBytes, siteBytes;
    for (const QString& t : topics)
        topicBytes.push_back(platform::toAnsi(t));
    for (const QString& s : sites)
        siteBytes.push_back(platform::toAnsi(s));

    const qsizetype nodes = qsizetype(categories) * (entriesPerCategory + 1);
    // Estimates only: longer lines still fit, at the cost of a reallocation.
    m_tree.reserve(nodes * 24);
    m_addresses.reserve(nodes * 48);
    for (int c = 0; c < categories; ++c) {
        const QByteArray category =
            topicBytes[size_t(c) % topicBytes.size()] + ' ' + QByteArray::number(c + 1);
        m_tree += category + "\r\n";
        m_addresses += category + "\r\n";
        for (int e = 0; e < entriesPerCategory; ++e) {
            // Runs on across categories, so numbers don't repeat: with 99 entries each, c = 2 and
            // e = 5 give 203, which takes site 203 % 6 = 5 and, as 203 % 5 = 3, a mail address.
            const int n = c * entriesPerCategory + e;
            m_tree +=
                '\t' + siteBytes[size_t(n) % siteBytes.size()] + QByteArray::number(n) + "\r\n";
            if (n % 5 == 3)
                m_addresses += "mailto:user" + QByteArray::number(n) + "@example.com.cn\r\n";
            else
                m_addresses +=
                    "http://www.example" + QByteArray::number(n) + ".com.cn/channel/index.html\r\n";
        }
    }
    m_nodes = categories * (entriesPerCategory + 1);
}

bool BookGenerator::writeTo(const QString& folder) const
{
    using namespace linkbar::storage;
    // The tree goes first; if it fails, the address file isn't touched.
    return writeFile(platform::inFolder(folder, QString::fromLatin1(kTreeFileName)), m_tree) &&
           writeFile(platform::inFolder(folder, QString::fromLatin1(kAddressFileName)),
                     m_addresses);
}

void writeLargeBook(const QString& folder)
{
    if (!BookGenerator(1000, 99).writeTo(folder))
        qFatal("cannot write the generated book");
}

} // namespace linkbar::bench
