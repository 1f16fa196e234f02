#include "platform/AddressOpener.h"
#include "platform/RunnableFile.h"
#include "platform/TextCodec.h"

#include <windows.h>

#include <QFileInfo>
#include <QUrl>
#include <shellapi.h>

namespace linkbar::platform {

namespace {

// What the shell starts rather than shows, by the name's extension, as the shell itself decides.
bool hasProgramSuffix(const QFileInfo& info)
{
    static const char* const kPrograms[] = {
        "exe",  "com", "bat", "cmd", "pif", "scr",         "cpl",       "msi", "msp",
        "lnk",  "hta", "vbs", "vbe", "js",  "jse",         "wsf",       "wsh", "ps1",
        "psm1", "reg", "jar", "msc", "inf", "application", "appref-ms",
    };
    const QString suffix = info.suffix();
    for (const char* program : kPrograms) {
        if (suffix.compare(QLatin1String(program), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A local file, given by its path or a file: URL, that the shell would run.
bool wouldRun(const QString& address)
{
    QString path = address;
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(address);
        if (!url.isLocalFile())
            return false;
        path = url.toLocalFile();
    }
    const QFileInfo info(path);
    return info.isFile() && (hasProgramSuffix(info) || isRunnableFile(path));
}

} // namespace

// The shell's default action for the address as stored: the browser for a web address, the
// mail program for "mailto:", the registered program for a document (an Internet shortcut opens
// in the browser). A program, script or launcher is not started from an entry. The result is not
// examined.
void DesktopOpener::open(const QByteArray& address)
{
    if (wouldRun(fromAnsi(address)))
        return;
    ShellExecuteA(GetActiveWindow(), nullptr, address.constData(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace linkbar::platform
