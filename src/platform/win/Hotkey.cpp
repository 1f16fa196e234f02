// On Windows the program holds its combination as a hot key of its thread (RegisterHotKey): the
// system posts WM_HOTKEY to the thread whichever window has the keyboard.
#include "platform/Hotkey.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace linkbar::platform {

namespace {

// Reasons handed back in a failed Status: another program holds the combination, no key on the
// keyboard produces it, or Windows doesn't accept it.
const char kTaken[] = "它已被另一个程序占用";
const char kNoKey[] = "键盘上没有能按出它的键";
const char kRefused[] = "Windows 不接受它";

// The program's one hot key.
constexpr int kHotkeyId = 1;

// The other keys the program offers, with their virtual keys.
// clang-format off
const std::pair<Qt::Key, UINT> kOtherKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_End, VK_END},           {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Help, VK_HELP},      {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE}, {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE}, {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK}, {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
    {Qt::Key_HomePage, VK_BROWSER_HOME}, {Qt::Key_LaunchMail, VK_LAUNCH_MAIL},
    {Qt::Key_Search, VK_BROWSER_SEARCH}, {Qt::Key_Favorites, VK_BROWSER_FAVORITES},
};
// clang-format on

// The virtual key of a key; 0 for none.
UINT virtualKeyOf(Qt::Key key)
{
    // Both ranges run without gaps, so the offset carries over: F5 is 4 past F1 and gives VK_F1 +
    // 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    // For letters and digits Qt's code and the virtual key are the same number, the ASCII capital
    // or digit: A is 0x41 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key);
    for (const auto& [qtKey, virtualKey] : kOtherKeys) {
        if (qtKey == key)
            return virtualKey;
    }
    // A character of the keyboard's layout.
    if (key > 0x20 && key <= 0xff) {
        // The low byte is the virtual key, the high byte the shift state, which is dropped:
        // modifiers come from the combination alone. -1 means the current layout has no key for
        // the character.
        const SHORT found = VkKeyScanW(WCHAR(key));
        return found == -1 ? 0u : UINT(found & 0xff);
    }
    return 0;
}

} // namespace

// Keeps the registration and catches its messages. Hot keys registered without a window belong to
// the calling thread, so create, use and destroy this on one thread, while the application object
// exists.
class DesktopHotkey::Grab : public QAbstractNativeEventFilter
{
public:
    Grab() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~Grab() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (!isNoKeys(m_keys))
            UnregisterHotKey(nullptr, kHotkeyId);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    // Changes the registration to `keys`, or gives it up for an empty combination. A key that
    // can't be mapped or a refused trial leaves the old combination working.
    Status hold(QKeyCombination keys)
    {
        // Every form of "no keys" becomes the default value, so the comparison below also matches
        // when nothing is held.
        if (isNoKeys(keys))
            keys = QKeyCombination();
        if (keys == m_keys)
            return Status::success();
        if (isNoKeys(keys)) {
            UnregisterHotKey(nullptr, kHotkeyId);
            m_keys = keys;
            return Status::success();
        }
        const UINT key = virtualKeyOf(keys.key());
        if (key == 0)
            return Status::failure(QString::fromUtf8(kNoKey));
        // Without MOD_NOREPEAT, holding the keys down would post one message after another.
        UINT modifiers = MOD_NOREPEAT;
        const Qt::KeyboardModifiers held = keys.keyboardModifiers();
        if (held & Qt::ShiftModifier)
            modifiers |= MOD_SHIFT;
        if (held & Qt::ControlModifier)
            modifiers |= MOD_CONTROL;
        if (held & Qt::AltModifier)
            modifiers |= MOD_ALT;
        if (held & Qt::MetaModifier)
            modifiers |= MOD_WIN;
        // The new one under an id of its own first, so that a refusal leaves the old one held.
        constexpr int kTrialId = kHotkeyId + 1;
        if (!RegisterHotKey(nullptr, kTrialId, modifiers, key))
            return Status::failure(QString::fromUtf8(
                GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? kTaken : kRefused));
        // The trial only proves the combination can be had; the message filter answers to
        // kHotkeyId alone, so it is registered again under that id.
        UnregisterHotKey(nullptr, kTrialId);
        UnregisterHotKey(nullptr, kHotkeyId);
        // Another program can take the combination between the two calls. The old one is already
        // released by then, so nothing is held and m_keys must say so.
        if (!RegisterHotKey(nullptr, kHotkeyId, modifiers, key)) {
            m_keys = QKeyCombination();
            return Status::failure(QString::fromUtf8(kTaken));
        }
        m_keys = keys;
        return Status::success();
    }

    void setAction(std::function<void()> pressed) { m_action = std::move(pressed); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        // Qt passes other kinds of native events too; `message` is read as a MSG only under this
        // name.
        if (eventType != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_HOTKEY || msg->wParam != WPARAM(kHotkeyId))
            return false;
        // Queued, so the action runs from the event loop after this filter has returned, and may
        // itself change the hot key. The message counts as handled even with no action set.
        if (m_action)
            QMetaObject::invokeMethod(QCoreApplication::instance(), m_action, Qt::QueuedConnection);
        return true;
    }

private:
    // What is registered under kHotkeyId now, empty when nothing is; the destructor relies on it
    // to decide whether to unregister.
    QKeyCombination m_keys;
    std::function<void()> m_action;
};

DesktopHotkey::DesktopHotkey() : m_grab(std::make_unique<Grab>()) {}

DesktopHotkey::~DesktopHotkey() = default;

// Says only that hot keys exist on this system; hold() can still fail for a given combination.
bool DesktopHotkey::available() const
{
    return true;
}

Status DesktopHotkey::hold(QKeyCombination keys)
{
    return m_grab->hold(keys);
}

void DesktopHotkey::setAction(std::function<void()> pressed)
{
    m_grab->setAction(std::move(pressed));
}

} // namespace linkbar::platform
