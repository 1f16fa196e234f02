#include "platform/AddressOpener.h"

#include <shellapi.h>
#include <windows.h>

namespace linkbar::platform {

// The shell's default action for the address as stored: the browser for a web address, the
// mail program for "mailto:", the registered program for a file (an Internet shortcut opens in
// the browser). The result is not examined.
void DesktopOpener::open(const QByteArray& address)
{
    ShellExecuteA(GetActiveWindow(), nullptr, address.constData(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace linkbar::platform
