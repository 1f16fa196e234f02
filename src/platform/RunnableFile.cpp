#include "platform/RunnableFile.h"

#include "platform/DiskFiles.h"

#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>

namespace linkbar::platform {

namespace {

// How much of a file its content is judged by: the magic numbers and a launcher's group
// header come first.
constexpr qint64 kJudgedPrefix = qint64{4} * 1024;

// Whether the first bytes make the file a program, a script or a launcher, whatever its name:
// an ELF or Windows program, "#!" with an interpreter, or a desktop entry (its group header on
// a line of its own, wherever in the prefix: comments and blank lines may come before it).
bool looksRunnable(const QByteArray& prefix)
{
    if (prefix.startsWith("\x7f"
                          "ELF") ||
        prefix.startsWith("#!") || prefix.startsWith("MZ"))
        return true;
    QByteArray text = prefix;
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "[Desktop Entry]" || trimmed == "[KDE Desktop Entry]")
            return true;
    }
    return false;
}

} // namespace

bool hasRunnableContent(const QString& path)
{
    // Opened without waiting on a pipe; what cannot be opened as a regular file is not judged
    // here (the caller shows only regular files).
    QFile file(path);
    if (!DiskFiles::openRegular(file))
        return false;
    const QByteArray prefix = file.read(kJudgedPrefix);
    return looksRunnable(prefix);
}

bool isRunnableFile(const QString& path)
{
    static const char* const kRunnable[] = {
        "application/x-executable", // also every script type derived from it
        "application/x-pie-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-csh",
        "application/x-perl",
        "text/x-python",
        "text/x-python3",
        "application/x-ruby",
        "application/x-php",
        "text/tcl",
        "text/x-tcl",
        "application/x-lua",
        "text/x-lua",
        "application/javascript",
        "application/x-desktop",
        "application/vnd.appimage",
        "application/x-iso9660-appimage",
        "application/x-java-archive",
        "application/x-java-jnlp-file",
        "application/x-ms-dos-executable",
        "application/x-ms-ne-executable",
        "application/x-msdownload",
        "application/vnd.microsoft.portable-executable",
        "application/x-msi",
        "application/x-ms-shortcut",
        "text/vbscript",
        "application/x-bat",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const char* runnable : kRunnable) {
        if (type.inherits(QLatin1String(runnable)))
            return true;
    }
    return hasRunnableContent(path);
}

} // namespace linkbar::platform
