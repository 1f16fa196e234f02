#include "app/BrowserCommands.h"

#include "app/SingleInstance.h"
#include "browsers/BrowserBookmarks.h"
#include "browsers/BrowserImport.h"
#include "browsers/BrowserProfiles.h"
#include "model/AddressBook.h"
#include "platform/DataFolder.h"
#include "storage/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace linkbar::app {

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "linkbar: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int listBrowsers(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<browsers::BrowserProfile> profiles = browsers::BrowserProfiles::find();
    if (profiles.empty()) {
        printError(QStringLiteral("no browser bookmarks found"));
        return 1;
    }
    for (const browsers::BrowserProfile& profile : profiles) {
        browsers::BrowserBookmarks bookmarks;
        const Status read = browsers::BrowserBookmarks::read(profile, bookmarks);
        if (!read)
            printError(read.message());
        const QString count = read ? QString::number(bookmarks.links.size()) : QStringLiteral("-");
        const QString line = QStringList{profile.browserName, profile.name, count,
                                         QDir::toNativeSeparators(profile.folder)}
                                 .join(QLatin1Char('\t'));
        std::printf("%s\n", line.toLocal8Bit().constData());
    }
    return 0;
}

int importSource(int argc, char** argv, const char* source)
{
    QCoreApplication app(argc, argv);
    const QString argument = QString::fromLocal8Bit(source);
    const std::vector<browsers::BrowserProfile> profiles = browsers::BrowserProfiles::find();
    browsers::BrowserImport::Source read;
    const Status status = browsers::BrowserImport::read(argument, profiles, read);
    if (!status) {
        printError(status.message());
        return 1;
    }
    const QString folder = platform::dataFolder();
    SingleInstance instance(folder);
    QByteArray reply;
    const QString path = QFileInfo(read.path).absoluteFilePath();
    switch (instance.startCommand(SingleInstance::importRequest(path), reply)) {
    case SingleInstance::Role::HandedOver: {
        // "imported N M" or "failed REASON", from the side bar.
        const QList<QByteArray> words = reply.trimmed().split(' ');
        if (words.size() == 3 && words[0] == "imported") {
            std::printf("%s\n", browsers::BrowserImport::summary(words[1].toInt(), words[2].toInt())
                                    .toLocal8Bit()
                                    .constData());
            return 0;
        }
        printError(QString::fromUtf8(reply.trimmed().mid(7)));
        return 1;
    }
    case SingleInstance::Role::Busy:
        printError(QStringLiteral("another side bar uses %1 but does not answer")
                       .arg(QDir::toNativeSeparators(folder)));
        return 1;
    case SingleInstance::Role::First:
        break;
    }
    // No side bar holds the folder: the book is loaded, extended and saved under the lock.
    AddressBook book;
    storage::LoadReport report;
    const Status loaded = storage::LoadAddressBook(book, folder, &report);
    // Only a first start, with neither file there yet, goes on after a failed load: the files
    // of a book that could not be read are left as they are.
    // A link counts as there, wherever it leads.
    const QDir dir(folder);
    const auto isThere = [&dir](const char* name) {
        const QFileInfo entry(dir.filePath(QLatin1String(name)));
        return entry.exists() || entry.isSymLink();
    };
    if (!loaded && (isThere(storage::kTreeFileName) || isThere(storage::kAddressFileName))) {
        printError(loaded.message());
        return 1;
    }
    const browsers::BrowserImport::Result result =
        browsers::BrowserImport::importInto(book, std::move(read));
    if (!result.added.status) {
        printError(result.added.status.message());
        return 1;
    }
    // Files the load did not take in whole are kept beside the new ones, as the side bar does.
    const Status saved = storage::SaveAddressBook(
        book, folder, report.whole ? storage::OldFiles::Replace : storage::OldFiles::KeepCopies);
    if (!saved) {
        printError(saved.message());
        return 1;
    }
    std::printf("%s\n", browsers::BrowserImport::summary(result.imported, result.skipped)
                            .toLocal8Bit()
                            .constData());
    return 0;
}

} // namespace linkbar::app
