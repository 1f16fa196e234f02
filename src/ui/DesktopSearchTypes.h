#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace linkbar::ui {

// What the desktops' search interfaces carry on the bus, as their D-Bus signatures spell it.

// A picture as raw pixels, (iiibiiay): width, height, bytes a row, alpha, bits a sample,
// samples a pixel, the pixels. KRunner and GNOME Shell both take it as "icon-data".
struct RemoteImage
{
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// One match for KRunner, (sssida{sv}): id, text, icon name, kind, relevance, properties.
struct RemoteMatch
{
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
using RemoteMatches = QList<RemoteMatch>;

// One action KRunner offers on a match, (sss): id, text, icon name.
struct RemoteAction
{
    QString id;
    QString text;
    QString iconName;
};
using RemoteActions = QList<RemoteAction>;

// GNOME Shell's result metas, aa{sv}.
using ResultMetas = QList<QVariantMap>;

// Makes the types known to Qt's D-Bus; once is enough, more do no harm.
void registerDesktopSearchTypes();

QDBusArgument& operator<<(QDBusArgument& out, const RemoteImage& image);
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteImage& image);
QDBusArgument& operator<<(QDBusArgument& out, const RemoteMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteMatch& match);
QDBusArgument& operator<<(QDBusArgument& out, const RemoteAction& action);
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteAction& action);

} // namespace linkbar::ui

Q_DECLARE_METATYPE(linkbar::ui::RemoteImage)
Q_DECLARE_METATYPE(linkbar::ui::RemoteMatch)
Q_DECLARE_METATYPE(linkbar::ui::RemoteAction)
