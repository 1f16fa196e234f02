// The real program in a real X server, reached by its own key combination: "快捷键…" in its menu
// takes the combination, which then brings the docked, hidden side bar down with its filter open
// while another program has the keyboard, and again after a restart. A combination that another
// X client holds first is refused in a box, and the old one keeps working. When the keyboard's map
// moves the combination's letter to another key, the combination moves with it.
#include "XSession.h"
#include "support/DesktopBook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace testsupport;
using namespace xsession;

namespace {

const QString kOtherTitle = QStringLiteral("another program");
// linkbar.ini with Ctrl+Alt+J as the side bar's combination.
const QByteArray kIniWithJ = "[Desktop]\nHotkey=Ctrl+Alt+J\n";

// Another X client: a window of its own that can have the keyboard (beside the side bar, which
// stands in the middle of the screen), and key combinations it
// holds the way desktops' key daemons do (a grab on the root window, with and without Caps Lock
// and Num Lock).
class OtherProgram
{
public:
    OtherProgram() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 750, 100, 200, 150,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        const QByteArray title = kOtherTitle.toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, uint32_t(title.size()), title.constData());
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool isValid() const { return m_window != 0; }

    // Holds Ctrl+Alt and the key of `letter`; false when the X server refuses any of the grabs.
    bool holdCtrlAlt(char letter) { return holdCtrlAltKey(keyFor(xcb_keysym_t(letter))); }

    // Holds Ctrl+Alt and the key of code `key`, whatever it makes.
    bool holdCtrlAltKey(xcb_keycode_t key)
    {
        if (key == 0)
            return false;
        bool held = true;
        const uint16_t lockStates[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                       XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
        for (const uint16_t locks : lockStates) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(
                m_connection, 1, m_root, uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks),
                key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                held = false;
                std::free(error);
            }
        }
        return held;
    }

private:
    xcb_keycode_t keyFor(xcb_keysym_t symbol)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                     uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (map == nullptr)
            return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
        const int count = xcb_get_keyboard_mapping_keysyms_length(map);
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && found == 0; ++i) {
            if (symbols[i] == symbol)
                found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
        }
        std::free(map);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

bool focusedWithin(const QString& window, int ms)
{
    return QTest::qWaitFor([&] { return focusedWindow() == window; }, ms);
}

// The side bar of a portable copy with the desktop book (linkbar.ini holding `ini` where that is
// not empty), and beside it the other program, its window shown.
struct BarBesideOther : PortableBar
{
    explicit BarBesideOther(const QByteArray& ini = {})
        : PortableBar(QStringLiteral(LINKBAR_EXE), kDesktopTreeFile, kDesktopAddressFile, ini)
    {
        if (!failure.isEmpty())
            return;
        if (!other.isValid()) {
            failure = QStringLiteral("the other program could not connect to the X server");
            return;
        }
        otherWindow = waitForWindow(QStringLiteral("^another program$"));
        if (otherWindow.isEmpty())
            failure = QStringLiteral("the other program's window did not appear");
    }

    OtherProgram other;
    QString otherWindow;
};

// Gives the other program's window the keyboard and presses Ctrl+Alt+J there.
bool pressHotkeyIn(const QString& otherWindow)
{
    return activate(otherWindow) && focusedWithin(otherWindow, 5000) && keys({"ctrl+alt+j"});
}

// The combination linkbar.ini keeps.
QString keptHotkey(const ProgramCopy& copy)
{
    const QSettings ini(copy.filePath(QStringLiteral("linkbar.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("Desktop/Hotkey")).toString();
}

// The code of the key whose first symbol is `symbol` in the keyboard map, and the codes of the
// keys that make nothing.
struct KeyCodes
{
    int of = 0;
    QList<int> free;
};

KeyCodes keyCodes(const QString& symbol)
{
    KeyCodes codes;
    const Run map = run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
    const QRegularExpression line(QStringLiteral("^keycode[ \\t]+(\\d+)[ \\t]*=[ \\t]*(\\S*)"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(map.out); it.hasNext();) {
        const QRegularExpressionMatch key = it.next();
        if (key.captured(2).isEmpty())
            codes.free << key.captured(1).toInt();
        else if (key.captured(2) == symbol && codes.of == 0)
            codes.of = key.captured(1).toInt();
    }
    return codes;
}

// Opens "快捷键…" from the side bar's menu (the last item but "退出"), and waits for its dialog to
// have the keyboard; the dialog's window, or empty.
QString openHotkeyDialog(const QString& bar)
{
    // The bar has the keyboard first: the menu's keys go where the keyboard is.
    if (!activate(bar) || !focusedWithin(bar, 10000))
        return QString();
    const QRect at = serverGeometry(bar);
    if (!xdotool({"mousemove", "--sync", QString::number(at.center().x()),
                  QString::number(at.center().y()), "click", "3"})
             .ok())
        return QString();
    // The menu comes up before its keys are typed.
    if (!QTest::qWaitFor([] { return !popupRects().isEmpty(); }, 10000))
        return QString();
    keys({"Up", "Up", "Return"});
    const QString dialog = waitForWindow(QStringLiteral("^快捷键$"), 10000);
    return !dialog.isEmpty() && focusedWithin(dialog, 5000) ? dialog : QString();
}

} // namespace

class TestRealHotkey : public QObject
{
    Q_OBJECT

private slots:
    void keyBringsTheBarWithItsFilter();
    void keyHeldElsewhereKeepsTheOld();
    void keyFollowsTheKeyboardMap_data();
    void keyFollowsTheKeyboardMap();
};

void TestRealHotkey::keyBringsTheBarWithItsFilter()
{
    BarBesideOther desktop;
    QVERIFY2(desktop.failure.isEmpty(), qPrintable(desktop.failure));

    // No combination at first; the dialog takes Ctrl+Alt+J, and linkbar.ini keeps it.
    QCOMPARE(keptHotkey(desktop.copy), QString());
    QVERIFY(activate(desktop.window));
    QVERIFY2(!openHotkeyDialog(desktop.window).isEmpty(), "the dialog did not open");
    QVERIFY(keys({"ctrl+alt+j", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(keptHotkey(desktop.copy), QStringLiteral("Ctrl+Alt+J"), 5000);

    // The dialog gone, the side bar has the keyboard again, whichever window the manager chose
    // to give it when the dialog went away. The filter then holds "bd" and its first match,
    // 一百度.
    QVERIFY2(focusedWithin(desktop.window, 10000),
             "the keyboard did not come back to the side bar");
    QVERIFY(keys({"b", "d", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(desktop.opened), kOpenedYi, 10000);

    // Docked and hidden, the other program with the keyboard: the key brings the bar down with
    // the keyboard in the filter, its text selected, so that what is typed replaces it.
    const QRect start = serverGeometry(desktop.window);
    const QRect shown(start.left(), 0, 152, start.height());
    QVERIFY2(dockAndHide(desktop.window, start), "the docked side bar did not hide");
    QVERIFY(pressHotkeyIn(desktop.otherWindow));
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(desktop.window) == shown; }, 5000),
             "the side bar did not come down to the top edge");
    QVERIFY(focusedWithin(desktop.window, 5000));
    QVERIFY(keys({"x", "l", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(desktop.opened), kOpenedYi + kOpenedSina, 10000);

    // After a restart the key still brings the bar.
    desktop.copy.stop();
    const QString again = desktop.copy.startBar();
    QVERIFY2(!again.isEmpty(), "the side bar did not appear again");
    QVERIFY(pressHotkeyIn(desktop.otherWindow));
    QVERIFY2(focusedWithin(again, 5000), "the key did not bring the restarted bar");
    QVERIFY(keys({"b", "d", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(desktop.opened), kOpenedYi + kOpenedSina + kOpenedYi, 10000);
}

void TestRealHotkey::keyHeldElsewhereKeepsTheOld()
{
    BarBesideOther desktop(kIniWithJ);
    QVERIFY2(desktop.failure.isEmpty(), qPrintable(desktop.failure));

    // Ctrl+Alt+H typed into the dialog; the other program takes it before the dialog ends.
    QVERIFY(activate(desktop.window));
    QVERIFY2(!openHotkeyDialog(desktop.window).isEmpty(), "the dialog did not open");
    QVERIFY(keys({"ctrl+alt+h"}));
    QVERIFY(desktop.other.holdCtrlAlt('h'));
    QVERIFY(keys({"Return"}));

    // A box says so; the old combination stays, kept and held.
    const QString box = waitForWindow(QStringLiteral("^Linkbar$"), 10000);
    QVERIFY2(!box.isEmpty(), "no box said that the combination is taken");
    QVERIFY(focusedWithin(box, 5000));
    QVERIFY(keys({"Return"}));
    QVERIFY2(focusedWithin(desktop.window, 10000),
             "the keyboard did not come back to the side bar");
    QCOMPARE(keptHotkey(desktop.copy), QStringLiteral("Ctrl+Alt+J"));
    QVERIFY(pressHotkeyIn(desktop.otherWindow));
    QVERIFY2(focusedWithin(desktop.window, 5000), "the old combination no longer brings the bar");
    QVERIFY(keys({"b", "d", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(desktop.opened), kOpenedYi, 10000);
}

void TestRealHotkey::keyFollowsTheKeyboardMap_data()
{
    // The map changed key by key (the core protocol's way), or a whole layout set at once (the
    // keyboard extension's): the side bar hears of them by different events.
    QTest::addColumn<bool>("wholeLayout");
    QTest::newRow("one key moved") << false;
    QTest::newRow("another layout") << true;
}

void TestRealHotkey::keyFollowsTheKeyboardMap()
{
    QFETCH(const bool, wholeLayout);
    BarBesideOther desktop(kIniWithJ);
    QVERIFY2(desktop.failure.isEmpty(), qPrintable(desktop.failure));

    // J moves to another key: to one that made nothing, its old key then making nothing; or
    // where the Dvorak layout has it.
    const KeyCodes codes = keyCodes(QStringLiteral("j"));
    QVERIFY(codes.of != 0 && !codes.free.isEmpty());
    const int spare = codes.free.last();
    const auto moveJ = [](int from, int to) {
        return run(QStringLiteral("xmodmap"),
                   {QStringLiteral("-e"), QStringLiteral("keycode %1 = j J").arg(to),
                    QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(from)})
            .ok();
    };
    const auto setLayout = [](const QStringList& layout) {
        return run(QStringLiteral("setxkbmap"), QStringList{QStringLiteral("-layout")} + layout)
            .ok();
    };
    if (wholeLayout)
        QVERIFY(setLayout(
            {QStringLiteral("us"), QStringLiteral("-variant"), QStringLiteral("dvorak")}));
    else
        QVERIFY(moveJ(codes.of, spare));
    const auto back = qScopeGuard([&] {
        if (wholeLayout)
            (void)setLayout({QStringLiteral("us")});
        else
            (void)moveJ(spare, codes.of);
    });
    const int moved = keyCodes(QStringLiteral("j")).of;
    QVERIFY(moved != 0 && moved != codes.of);

    // The side bar lets the old key go (another program can hold it with Ctrl+Alt then), and
    // the key that makes J now brings it.
    QVERIFY2(QTest::qWaitFor([&] { return desktop.other.holdCtrlAltKey(xcb_keycode_t(codes.of)); },
                             10000),
             "the side bar still holds the key that no longer makes J");
    QVERIFY(pressHotkeyIn(desktop.otherWindow));
    QVERIFY2(focusedWithin(desktop.window, 5000),
             "the combination on the moved key did not bring the bar");
    QVERIFY(keys({"b", "d", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(desktop.opened), kOpenedYi, 10000);
}

QTEST_GUILESS_MAIN(TestRealHotkey)
#include "tst_realhotkey.moc"
