#pragma once

#include <QByteArray>
#include <QString>

namespace linkbar::platform {

// What the desktop's opener ("xdg-open") is given for an entry's address (GBK bytes), or an
// empty string when the address names nothing that may be opened. The result is always a URL
// with a scheme, so the opener can never take it for one of its options.
//
// - "scheme:..." (http, https, ftp, mailto and any other URL): the address, unchanged; but
//   nothing for javascript:, vbscript: and data:, nor for the schemes that install software
//   (apt:, appstream:, snap:, flatpak:, steam: and the like).
// - The absolute path of an existing folder or document (a regular file): its file:// URL.
//   Nothing for a file the desktop would run rather than show, by its content type: programs,
//   libraries, scripts, launchers (".desktop"), Windows programs.
// - An existing Internet shortcut (".url", as Windows keeps in its Favorites): the URL= of its
//   [InternetShortcut] section, for http, https, ftp and mailto only, and only when the read
//   limit did not cut that line; nothing else in the file is used.
// - A "file:" URL: judged as the local path it names.
// - Anything else: nothing.
QString openTarget(const QByteArray& address);

// The file:// URL of an existing file or folder given by its absolute path, or an empty string.
QString existingFileUrl(const QString& path);

} // namespace linkbar::platform
