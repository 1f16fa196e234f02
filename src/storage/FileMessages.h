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

// A data file larger than a load takes in.
inline QString tooLargeMessage(const char* fileName)
{
    return QStringLiteral("File %1 is too large to load").arg(QLatin1String(fileName));
}

// A save refused because the next load would refuse the file it writes.
inline QString tooLargeToSaveMessage(const char* fileName, qint64 amount, qint64 limit,
                                     const char* unit)
{
    return QStringLiteral("File %1 would be too large to load again: %2 %3, more than the %4 a "
                          "load takes. Nothing was saved; the files on disk stay as they were")
        .arg(QLatin1String(fileName), QString::number(amount), QLatin1String(unit),
             QString::number(limit));
}

// The memory ran out while a data file was being loaded.
inline QString outOfMemoryMessage(const char* fileName)
{
    return QStringLiteral("Not enough memory to load file %1").arg(QLatin1String(fileName));
}

inline QString readErrorMessage()
{
    return QStringLiteral("Stream read error");
}

} // namespace linkbar::storage
