#include "platform/HelpViewer.h"
#include "platform/TextCodec.h"

#include <windows.h>

#include <QDir>
#include <shellapi.h>
#include <string>

namespace linkbar::platform {

namespace {

using HtmlHelpAFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

const UINT kDisplayTopic = 0; // HH_DISPLAY_TOPIC

// The HTML Help control, loaded from the system folder on first use so that no copy placed next
// to the program is picked up. It stays loaded: the help window lives in it.
HtmlHelpAFunction htmlHelp()
{
    static HtmlHelpAFunction function = []() -> HtmlHelpAFunction {
        wchar_t path[MAX_PATH];
        const UINT length = GetSystemDirectoryW(path, MAX_PATH);
        const wchar_t name[] = L"\\hhctrl.ocx";
        if (length == 0 || length + sizeof(name) / sizeof(name[0]) > MAX_PATH)
            return nullptr;
        lstrcpyW(path + length, name);
        HMODULE module = LoadLibraryW(path);
        if (!module)
            return nullptr;
        return reinterpret_cast<HtmlHelpAFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")));
    }();
    return function;
}

} // namespace

bool DesktopHelpViewer::canShowHelpFiles()
{
    return htmlHelp() != nullptr;
}

// The viewer reports a missing file or topic itself; its result is not examined.
void DesktopHelpViewer::showTopic(const QString& helpFilePath, const QString& topic)
{
    const HtmlHelpAFunction function = htmlHelp();
    if (!function)
        return;
    const QByteArray file = toAnsi(QDir::toNativeSeparators(helpFilePath));
    const QByteArray page = toAnsi(topic);
    function(GetActiveWindow(), file.constData(), kDisplayTopic,
             reinterpret_cast<DWORD_PTR>(page.constData()));
}

// The shell's default action for an .htm file: the browser.
void DesktopHelpViewer::showPage(const QString& pagePath)
{
    const std::wstring path = QDir::toNativeSeparators(pagePath).toStdWString();
    ShellExecuteW(GetActiveWindow(), nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace linkbar::platform
