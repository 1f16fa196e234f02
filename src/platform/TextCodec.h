#pragma once

#include <QByteArray>
#include <QString>

namespace linkbar::platform {

// The data files and the address book hold text in the Windows ANSI code page 936 (GBK).
// These two functions are the only bridge between those bytes and what the user sees or types.

// Bytes that are not valid GBK come out as replacement characters; the bytes themselves are
// never changed by the address book, only their display.
QString fromAnsi(const QByteArray& bytes);

// Characters that GBK cannot hold become '?'.
QByteArray toAnsi(const QString& text);

} // namespace linkbar::platform
