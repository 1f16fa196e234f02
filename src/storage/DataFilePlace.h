#pragma once

#include <QString>

class QFile;

namespace linkbar::storage {

// Where the bytes of a file of the data folder are (a data file, or a backup of one), by the rule
// for links. A name that is no link is the file itself. A link is followed only when it leads,
// through at most kMaxLinks links, to a regular file of the user's own that bears the link's
// name: the pair kept in a synced folder ("eadress.ead" -> ".../Sync/linkbar/eadress.ead").
// Every other link is refused: one to a file of another name (a key, "~/.bashrc"), to a folder,
// pipe or device, to someone else's file, a dangling link or a chain too long. Nothing is read
// from where a refused link leads, and a save replaces the link itself.
struct DataFilePlace
{
    enum class Kind {
        File,        // no link: the name itself, whatever it is
        Link,        // a link followed to `target`
        RefusedLink, // a link that is not followed
    };
    static constexpr int kMaxLinks = 40;

    // The place of the file at `path`, as the entries on disk are now.
    static DataFilePlace of(const QString& path);

    Kind kind = Kind::File;
    QString path;    // the name in the data folder
    QString target;  // where the bytes are read and replaced: `path`, or a followed link's end
    QString leadsTo; // for a link, where it ends: the last name its chain reaches

    bool refused() const { return kind == Kind::RefusedLink; }

    // Opens the bytes for reading: a regular file only, and at the end of a followed link only
    // a file of the user's own, not a link. False for a refused link.
    bool open(QFile& file) const;

    // Why a refused link is not read: "Cannot open file eadress.ead: it is a link to ..." with
    // `fileName` in place of the file's name.
    QString refusal(const char* fileName) const;
};

} // namespace linkbar::storage
