#pragma once

#include <QDir>
#include <QString>
#include <string>

namespace linkbar::platform {

// A path as the wide-character functions of Windows take it: backslashes, UTF-16.
inline std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace linkbar::platform
