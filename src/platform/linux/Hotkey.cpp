// On X11 the program holds its combination by a passive grab of the key on the root window: the X
// server then sends the key press to the program, whichever window has the keyboard. A grab
// names the modifiers exactly, so the combination is grabbed four times over: with and without
// Num Lock and Caps Lock. The keyboard's map says which key makes the combination's symbol and
// which modifier bits Alt, the logo key and Num Lock set. When the map changes (another layout,
// xmodmap), the combination's symbol may come from another key: the grab follows it.
#include "platform/Hotkey.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMetaObject>
#include <QObject>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>
#include <xcb/xcb.h>

namespace linkbar::platform {

namespace {

// The reasons, each following the combination's name.
const char kTaken[] = "它已被另一个程序占用";
const char kNoKey[] = "键盘上没有能按出它的键";
const char kRefused[] = "X 服务器不接受它";
const char kNoDisplay[] = "这个桌面不让程序自己占用快捷键";
// "键盘的按键映射改变后，无法再使用快捷键 Ctrl+Alt+L：键盘上没有能按出它的键。"
const char kLostAfterRemap[] = "键盘的按键映射改变后，无法再使用快捷键 %1：%2。";

// The keyboard extension's events that say the map changed (its NewKeyboardNotify and
// MapNotify), in the byte after the extension's event code.
constexpr uint8_t kXkbNewKeyboardNotify = 0;
constexpr uint8_t kXkbMapNotify = 1;

// Shift, Lock, Control and Mod1 to Mod5: the bits of a key event's state that are modifiers.
constexpr uint16_t kModifierBits = 0xff;

// Key symbols of the keyboard map (X11's keysymdef.h).
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;
constexpr xcb_keysym_t kF1 = 0xffbe;

// The other keys the program offers, with their symbols.
// clang-format off
const std::pair<Qt::Key, xcb_keysym_t> kOtherKeys[] = {
    {Qt::Key_Escape, 0xff1b},     {Qt::Key_Tab, 0xff09},           {Qt::Key_Backtab, 0xff09},
    {Qt::Key_Backspace, 0xff08},  {Qt::Key_Return, 0xff0d},        {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},     {Qt::Key_Delete, 0xffff},        {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},      {Qt::Key_SysReq, 0xff15},        {Qt::Key_ScrollLock, 0xff14},
    {Qt::Key_Home, 0xff50},       {Qt::Key_End, 0xff57},           {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},         {Qt::Key_Right, 0xff53},         {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},     {Qt::Key_PageDown, 0xff56},      {Qt::Key_Menu, 0xff67},
    {Qt::Key_Help, 0xff6a},       {Qt::Key_VolumeDown, 0x1008ff11}, {Qt::Key_VolumeMute, 0x1008ff12},
    {Qt::Key_VolumeUp, 0x1008ff13}, {Qt::Key_MediaPlay, 0x1008ff14}, {Qt::Key_MediaStop, 0x1008ff15},
    {Qt::Key_MediaPrevious, 0x1008ff16}, {Qt::Key_MediaNext, 0x1008ff17},
    {Qt::Key_HomePage, 0x1008ff18}, {Qt::Key_LaunchMail, 0x1008ff19}, {Qt::Key_Search, 0x1008ff1b},
    {Qt::Key_Favorites, 0x1008ff30},
};
// clang-format on

// The symbol of a key as the keyboard map lists it; 0 for a key the program does not offer.
xcb_keysym_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return kF1 + xcb_keysym_t(key - Qt::Key_F1);
    // A letter's key lists the small letter first.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(key - Qt::Key_A + 'a');
    // Latin-1's printable characters are their own symbols.
    if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff))
        return xcb_keysym_t(key);
    for (const auto& [qtKey, symbol] : kOtherKeys) {
        if (qtKey == key)
            return symbol;
    }
    return 0;
}

// The keyboard map: the symbols of every key code, as the X server has them now.
class KeyboardMap
{
public:
    explicit KeyboardMap(xcb_connection_t* connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_first = setup->min_keycode;
        m_reply = xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                     uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (m_reply != nullptr) {
            m_perKey = m_reply->keysyms_per_keycode;
            m_symbols = xcb_get_keyboard_mapping_keysyms(m_reply);
            m_count = xcb_get_keyboard_mapping_keysyms_length(m_reply);
        }
    }
    ~KeyboardMap() { std::free(m_reply); }
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    // The first key code that makes `symbol`, by itself or with Shift before the other levels;
    // 0 for none.
    xcb_keycode_t keyFor(xcb_keysym_t symbol) const
    {
        if (m_perKey <= 0 || symbol == 0)
            return 0;
        for (const bool plainLevels : {true, false}) {
            for (int i = 0; i < m_count; ++i) {
                const bool plain = i % m_perKey < 2;
                if (plain == plainLevels && m_symbols[i] == symbol)
                    return xcb_keycode_t(m_first + i / m_perKey);
            }
        }
        return 0;
    }

    bool keyMakes(xcb_keycode_t key, xcb_keysym_t symbol) const
    {
        const int at = (int(key) - m_first) * m_perKey;
        for (int i = at; m_perKey > 0 && i >= 0 && i < at + m_perKey && i < m_count; ++i) {
            if (m_symbols[i] == symbol)
                return true;
        }
        return false;
    }

private:
    xcb_get_keyboard_mapping_reply_t* m_reply = nullptr;
    const xcb_keysym_t* m_symbols = nullptr;
    int m_first = 0;
    int m_perKey = 0;
    int m_count = 0;
};

// The modifier bits that Alt, the logo key (Qt's Meta) and Num Lock set on this keyboard; the
// usual ones where the map names none.
struct ModifierBits
{
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t meta = XCB_MOD_MASK_4;
    uint16_t numLock = XCB_MOD_MASK_2;
};

ModifierBits modifierBits(xcb_connection_t* connection, const KeyboardMap& map)
{
    ModifierBits bits;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply == nullptr)
        return bits;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // Rows 3 to 7 are Mod1 to Mod5.
    for (int row = 3; row < 8; ++row) {
        const auto bit = uint16_t(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t key = keys[row * perModifier + i];
            if (key == 0)
                continue;
            if (map.keyMakes(key, kNumLock))
                bits.numLock = bit;
            if (map.keyMakes(key, kAltL) || map.keyMakes(key, kAltR))
                bits.alt = bit;
            if (map.keyMakes(key, kSuperL) || map.keyMakes(key, kSuperR))
                bits.meta = bit;
        }
    }
    std::free(reply);
    return bits;
}

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qgetenv("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0;
}

// The X connection Qt works on, or nullptr on another window system.
xcb_connection_t* x11Connection()
{
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

// The combination as the X server sees it, grabbed, and the filter that takes its presses out of
// Qt's events.
class DesktopHotkey::Grab : public QAbstractNativeEventFilter
{
public:
    Grab() : m_connection(x11Connection())
    {
        if (m_connection == nullptr)
            return;
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        if (screens.rem > 0)
            m_root = screens.data->root;
        // The toolkit asks the keyboard extension for its map's changes; clients that do are
        // told of a change by the extension's events instead of the core MappingNotify.
        static const char kXkb[] = "XKEYBOARD";
        if (xcb_query_extension_reply_t* xkb = xcb_query_extension_reply(
                m_connection, xcb_query_extension(m_connection, uint16_t(sizeof kXkb - 1), kXkb),
                nullptr)) {
            if (xkb->present != 0)
                m_xkbEvent = xkb->first_event;
            std::free(xkb);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Grab() override
    {
        if (m_connection == nullptr)
            return;
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (m_held)
            ungrab(*m_held);
        xcb_flush(m_connection);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    bool usable() const { return m_connection != nullptr && m_root != XCB_WINDOW_NONE; }

    Status hold(QKeyCombination keys)
    {
        if (isNoKeys(keys))
            keys = QKeyCombination();
        if (keys == m_keys && (m_held || isNoKeys(keys)))
            return Status::success();
        if (isNoKeys(keys)) {
            if (m_held) {
                ungrab(*m_held);
                xcb_flush(m_connection);
            }
            m_held.reset();
            m_keys = keys;
            return Status::success();
        }
        if (!usable())
            return Status::failure(QString::fromUtf8(kNoDisplay));
        Held wanted;
        Status grabbed = find(keys, wanted);
        if (grabbed)
            grabbed = grab(wanted);
        if (!grabbed)
            return grabbed;
        if (m_held)
            ungrab(*m_held);
        xcb_flush(m_connection);
        m_held = wanted;
        m_keys = keys;
        return Status::success();
    }

    void setAction(std::function<void()> pressed) { m_action = std::move(pressed); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (isNoKeys(m_keys) || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(message);
            if (mapping->request != XCB_MAPPING_POINTER)
                followMap();
            return false;
        }
        // The extension's own events carry their kind in the second byte, where the core's
        // carry a detail.
        if (m_xkbEvent != 0 && type == m_xkbEvent) {
            if (event->pad0 == kXkbNewKeyboardNotify || event->pad0 == kXkbMapNotify)
                followMap();
            return false;
        }
        if (!m_held || type != XCB_KEY_PRESS)
            return false;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        const auto modifiers = uint16_t(press->state & kModifierBits & ~m_held->locks);
        if (press->event != m_root || press->detail != m_held->key ||
            modifiers != m_held->modifiers)
            return false;
        // After the event: what the press does may open windows and run events of its own.
        if (m_action)
            QMetaObject::invokeMethod(QCoreApplication::instance(), m_action, Qt::QueuedConnection);
        return true;
    }

private:
    struct Held
    {
        xcb_keycode_t key = 0;
        uint16_t modifiers = 0;
        uint16_t locks = 0; // Caps Lock's and Num Lock's bits

        bool operator==(const Held& other) const
        {
            return key == other.key && modifiers == other.modifiers && locks == other.locks;
        }
    };

    // The key and the modifier bits that make `keys` on the keyboard's map as it is now.
    Status find(QKeyCombination keys, Held& wanted)
    {
        const KeyboardMap map(m_connection);
        const ModifierBits bits = modifierBits(m_connection, map);
        wanted = Held();
        wanted.key = map.keyFor(keysymOf(keys.key()));
        if (wanted.key == 0)
            return Status::failure(QString::fromUtf8(kNoKey));
        const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
        if (modifiers & Qt::ShiftModifier)
            wanted.modifiers |= XCB_MOD_MASK_SHIFT;
        if (modifiers & Qt::ControlModifier)
            wanted.modifiers |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Qt::AltModifier)
            wanted.modifiers |= bits.alt;
        if (modifiers & Qt::MetaModifier)
            wanted.modifiers |= bits.meta;
        wanted.locks = uint16_t(XCB_MOD_MASK_LOCK | bits.numLock);
        return Status::success();
    }

    // Grabs the key in every lock state; a refused grab leaves none of them held.
    Status grab(const Held& wanted)
    {
        // Every lock state, each checked: a grab another client holds is refused with Access.
        std::array<xcb_void_cookie_t, 4> cookies{};
        const std::array<uint16_t, 4> locks = lockStates(wanted);
        for (size_t i = 0; i < locks.size(); ++i)
            cookies[i] =
                xcb_grab_key_checked(m_connection, 1, m_root, uint16_t(wanted.modifiers | locks[i]),
                                     wanted.key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::optional<uint8_t> refusal;
        for (const xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                if (!refusal || error->error_code == XCB_ACCESS)
                    refusal = error->error_code;
                std::free(error);
            }
        }
        if (refusal) {
            // Only this client's grabs go: another program's stay as they are.
            ungrab(wanted);
            xcb_flush(m_connection);
            return Status::failure(QString::fromUtf8(*refusal == XCB_ACCESS ? kTaken : kRefused));
        }
        return Status::success();
    }

    // The keyboard's map changed: the combination is held on the key that makes it now. One
    // change comes as several events (the keys', the modifiers'); one look after them follows
    // them all.
    void followMap()
    {
        if (m_following)
            return;
        m_following = true;
        QMetaObject::invokeMethod(
            &m_context, [this] { holdOnNewMap(); }, Qt::QueuedConnection);
    }

    void holdOnNewMap()
    {
        m_following = false;
        if (isNoKeys(m_keys))
            return;
        Held wanted;
        Status grabbed = find(m_keys, wanted);
        if (grabbed && m_held && *m_held == wanted)
            return;
        // The key held before may make another combination now, which is not the program's.
        const bool wasHeld = m_held.has_value();
        if (m_held)
            ungrab(*m_held);
        m_held.reset();
        if (grabbed)
            grabbed = grab(wanted);
        xcb_flush(m_connection);
        if (grabbed) {
            m_held = wanted;
            return;
        }
        // Tried again at the next change of the map (the layout may come back).
        if (wasHeld)
            qWarning("linkbar: %s",
                     qPrintable(QString::fromUtf8(kLostAfterRemap)
                                    .arg(QKeySequence(m_keys).toString(QKeySequence::NativeText),
                                         grabbed.message())));
    }

    static std::array<uint16_t, 4> lockStates(const Held& held)
    {
        const uint16_t numLock = held.locks & uint16_t(~XCB_MOD_MASK_LOCK);
        return {0, uint16_t(XCB_MOD_MASK_LOCK), numLock, held.locks};
    }

    void ungrab(const Held& held)
    {
        for (const uint16_t lock : lockStates(held))
            xcb_ungrab_key(m_connection, held.key, m_root, uint16_t(held.modifiers | lock));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    uint8_t m_xkbEvent = 0; // the keyboard extension's event code; 0 without it
    // The combination asked for; held on the key m_held names while the map makes it.
    QKeyCombination m_keys;
    std::optional<Held> m_held;
    std::function<void()> m_action;
    bool m_following = false;
    QObject m_context; // the looks at a changed map end with the grab
};

DesktopHotkey::DesktopHotkey() : m_grab(std::make_unique<Grab>()) {}

DesktopHotkey::~DesktopHotkey() = default;

bool DesktopHotkey::available() const
{
    return !waylandSession() && m_grab->usable();
}

Status DesktopHotkey::hold(QKeyCombination keys)
{
    if (!isNoKeys(keys) && !available())
        return Status::failure(QString::fromUtf8(kNoDisplay));
    return m_grab->hold(keys);
}

void DesktopHotkey::setAction(std::function<void()> pressed)
{
    m_grab->setAction(std::move(pressed));
}

} // namespace linkbar::platform
