#pragma once

#include <QString>

namespace linkbar::storage {

// The messages a failed file operation reports, with the bare file name.
inline QString cannotOpenMessage(const char* fileName)
{
    return QStringLiteral("Cannot open file %1").arg(QLatin1String(fileName));
}

inline QString cannotCreateMessage(const char* fileName)
{
    return QStringLiteral("Cannot create file %1").arg(QLatin1String(fileName));
}

inline QString writeErrorMessage()
{
    return QStringLiteral("Stream write error");
}

inline QString readErrorMessage()
{
    return QStringLiteral("Stream read error");
}

} // namespace linkbar::storage
