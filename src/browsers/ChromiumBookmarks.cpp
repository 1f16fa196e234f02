#include "browsers/ChromiumBookmarks.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <vector>

namespace linkbar::browsers {

namespace {

struct Root
{
    const char* key;
    const char* name;
};
const Root kRoots[] = {
    {"bookmark_bar", "书签栏"},
    {"other", "其他书签"},
    {"synced", "移动设备书签"},
};

// A file whose size says nothing is read in steps of this size.
constexpr qint64 kReadStep = qint64{1} << 20;

} // namespace

Status ChromiumBookmarks::read(const QString& bookmarksFile, BrowserBookmarks& out)
{
    const QString shown = QDir::toNativeSeparators(bookmarksFile);
    QFile file(bookmarksFile);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("cannot read %1: %2").arg(shown, file.errorString()));
    if (file.size() > kLargestFile)
        return Status::failure(QStringLiteral("cannot read %1: too large").arg(shown));
    // As much as the file says it holds, and one byte more to see whether it goes on: a file that
    // is not what its size says (a device, a file still growing) is read on to the limit.
    QByteArray json = file.read(std::min(file.size(), kLargestFile) + 1);
    while (json.size() <= kLargestFile) {
        const QByteArray more = file.read(std::min(kLargestFile + 1 - json.size(), kReadStep));
        if (more.isEmpty())
            break;
        json += more;
    }
    if (json.size() > kLargestFile)
        return Status::failure(QStringLiteral("cannot read %1: too large").arg(shown));
    if (out.isCancelled())
        return Status::success();
    Status parsed = parse(json, out);
    if (!parsed)
        return Status::failure(QStringLiteral("cannot read %1: %2").arg(shown, parsed.message()));
    return parsed;
}

Status ChromiumBookmarks::parse(const QByteArray& json, BrowserBookmarks& out)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Status::failure(error.errorString());
    if (!document.isObject())
        return Status::failure(QStringLiteral("not a bookmarks file"));
    const QJsonObject roots = document.object().value(QLatin1String("roots")).toObject();
    for (const Root& root : kRoots) {
        struct Level
        {
            QJsonArray children;
            qsizetype next;
            QStringList path;
        };
        std::vector<Level> stack;
        const QJsonObject top = roots.value(QLatin1String(root.key)).toObject();
        stack.push_back(Level{top.value(QLatin1String("children")).toArray(), 0,
                              QStringList{QString::fromUtf8(root.name)}});
        while (!stack.empty()) {
            if (stack.back().next == stack.back().children.size()) {
                stack.pop_back();
                continue;
            }
            Level& level = stack.back();
            const QJsonObject node = level.children.at(level.next++).toObject();
            const QString type = node.value(QLatin1String("type")).toString();
            const QString name = node.value(QLatin1String("name")).toString();
            if (type == QLatin1String("url")) {
                if (!out.add(level.path, name, node.value(QLatin1String("url")).toString()))
                    return Status::success();
            } else if (type == QLatin1String("folder") &&
                       int(stack.size()) < kDeepestBrowserFolder) {
                QStringList path = level.path;
                path << name.simplified();
                const QJsonArray children = node.value(QLatin1String("children")).toArray();
                // `level` may move when the stack grows.
                stack.push_back(Level{children, 0, std::move(path)});
            }
        }
    }
    return Status::success();
}

} // namespace linkbar::browsers
