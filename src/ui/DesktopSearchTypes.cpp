/*
 * Writes and reads the search structs as D-Bus arguments. The order and types of the streamed
 * fields make up the wire signature, so a writer and its reader must change together, along with
 * what the desktops expect. The list types have no operators here: Qt streams their elements
 * through these ones.
 */
#include "ui/DesktopSearchTypes.h"

#include <QDBusMetaType>

namespace linkbar::ui {

void registerDesktopSearchTypes()
{
    // A list type needs its element type registered as well, so both are named.
    qDBusRegisterMetaType<RemoteImage>();
    qDBusRegisterMetaType<RemoteMatch>();
    qDBusRegisterMetaType<RemoteMatches>();
    qDBusRegisterMetaType<RemoteAction>();
    qDBusRegisterMetaType<RemoteActions>();
    qDBusRegisterMetaType<ResultMetas>();
}

QDBusArgument& operator<<(QDBusArgument& out, const RemoteImage& image)
{
    // The begin and end calls make the fields one D-Bus structure; without them each field would
    // be an argument of its own.
    out.beginStructure();
    out << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
        << image.channels << image.data;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, RemoteImage& image)
{
    // Enters the structure before reading; the fields come in the order they were written.
    in.beginStructure();
    in >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const RemoteMatch& match)
{
    out.beginStructure();
    // The relevance must stay a double and the kind an int, as D-Bus does not convert between
    // number types.
    out << match.id << match.text << match.iconName << match.type << match.relevance
        << match.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, RemoteMatch& match)
{
    in.beginStructure();
    in >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >>
        match.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const RemoteAction& action)
{
    out.beginStructure();
    out << action.id << action.text << action.iconName;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, RemoteAction& action)
{
    in.beginStructure();
    in >> action.id >> action.text >> action.iconName;
    in.endStructure();
    return in;
}

} // namespace linkbar::ui
