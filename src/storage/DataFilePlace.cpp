/*
 * Settles where a name's bytes are, then opens that place with the check its kind calls for. A
 * link starts out refused and becomes followed only when its end passes both tests, so open()
 * needs to look at the kind alone.
 */
#include "storage/DataFilePlace.h"

#include "platform/DiskFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace linkbar::storage {

DataFilePlace DataFilePlace::of(const QString& path)
{
    DataFilePlace place;
    place.path = path;
    place.target = path;
    const QFileInfo entry(path);
    if (!entry.isSymLink())
        return place;

    place.kind = Kind::RefusedLink;
    QString end = path;
    // The limit also ends a loop of links: after 40 steps the name reached is still a link, which
    // the test below refuses.
    for (int links = 0; links < kMaxLinks && QFileInfo(end).isSymLink(); ++links)
        end = QFileInfo(end).symLinkTarget();
    place.leadsTo = end;
    // The end is looked at without following it again: a file, not yet another link.
    if (QFileInfo(end).fileName() == entry.fileName() &&
        platform::DiskFiles::isOwnRegularFile(end)) {
        place.kind = Kind::Link;
        place.target = end;
    }
    return place;
}

bool DataFilePlace::open(QFile& file) const
{
    switch (kind) {
    case Kind::File:
        file.setFileName(path);
        return platform::DiskFiles::openRegular(file);
    case Kind::Link:
        file.setFileName(target);
        // The entry may have changed since of() looked, so ownership is checked again here.
        return platform::DiskFiles::openOwnRegular(file);
    case Kind::RefusedLink:
        break;
    }
    return false;
}

QString DataFilePlace::refusal(const char* fileName) const
{
    return QStringLiteral("Cannot open file %1: it is a link to %2, and only a link to a file of "
                          "your own named %1 is followed")
        .arg(QLatin1String(fileName), QDir::toNativeSeparators(leadsTo));
}

} // namespace linkbar::storage
