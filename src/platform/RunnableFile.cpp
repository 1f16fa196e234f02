#include "platform/RunnableFile.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace linkbar::platform {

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
    return false;
}

} // namespace linkbar::platform
