#pragma once

// Helpers for the tests that run the real program in an X server of their own: other programs
// run and waited for, xdotool, the window as the X server has it.

#include "support/DataFileNames.h"
#include "support/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace xsession {

// Fixture files: written whole or the test program ends; read back as "<missing>" when absent.
using testsupport::kAddressFile;
using testsupport::kTreeFile;
using testsupport::readFile;
using testsupport::writeFile;

// How a helper program ended. `finished`: it ended on its own in time and did not crash.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString out; // standard output, trimmed
    QString err;

    bool ok() const { return finished && exitCode == 0; }
};

// An empty env leaves the program this process's environment.
inline Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
               int timeoutMs = 15000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline Run xdotool(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args);
}

// The window manager the test runs under ("none", "openbox", "metacity", "xfwm4", "kwin_x11"),
// as tests/app/with-wm.sh started it.
inline QString windowManager()
{
    return qEnvironmentVariable("LINKBAR_TEST_WM", QStringLiteral("none"));
}

// A top edge near the top of the screen, where a window moved from outside (xdotool windowmove)
// docks. xfwm4 puts a window that another program asks to stand 1 to 23 pixels from the top at
// 24 instead (a user's drag goes anywhere): there the top edge itself stands in.
inline int dockedTop()
{
    return windowManager() == QLatin1String("xfwm4") ? 0 : 10;
}
// The highest top edge that never docks, where a window moved from outside stays.
inline int undockedTop()
{
    return windowManager() == QLatin1String("xfwm4") ? 24 : 21;
}

// The windows a window manager manages (_NET_CLIENT_LIST on the root window), in decimal as
// xdotool prints them; empty without a manager.
inline QStringList clientWindows()
{
    const Run r = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                                QStringLiteral("_NET_CLIENT_LIST")});
    QStringList ids;
    if (!r.ok())
        return ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(r.out); it.hasNext();)
        ids << QString::number(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

// The first visible window whose title matches, waiting up to timeoutMs for it to appear; with
// no time to wait, one look. Under a window manager only a window it manages counts (one in
// _NET_CLIENT_LIST): the manager has taken it over and placed it.
inline QString waitForWindow(const QString& titlePattern, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    const bool managed = windowManager() != QLatin1String("none");
    for (;;) {
        const Run r = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), titlePattern});
        if (r.ok() && !r.out.isEmpty()) {
            const QStringList found = r.out.split(QLatin1Char('\n'));
            if (!managed)
                return found.first();
            const QStringList clients = clientWindows();
            for (const QString& window : found) {
                if (clients.contains(window))
                    return window;
            }
        }
        if (clock.elapsed() >= timeoutMs)
            return QString();
        QTest::qWait(100);
    }
}

// Puts every character of `text` that the keyboard map lacks on a free key of its own. xdotool
// types such a character by changing the map for a moment; a program that reads the key before
// it has caught up with the changed map loses it, more often the busier the desktop is. Call it
// before the program starts.
inline bool mapKeysFor(const QString& text)
{
    const Run map = run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
    if (!map.ok())
        return false;
    QList<int> free;
    const QRegularExpression emptyKey(QStringLiteral("^keycode\\s+(\\d+)\\s*=\\s*$"),
                                      QRegularExpression::MultilineOption);
    for (auto it = emptyKey.globalMatch(map.out); it.hasNext();)
        free << it.next().captured(1).toInt();
    QStringList args;
    QSet<char32_t> done;
    for (const char32_t c : text.toUcs4()) {
        const QString keysym =
            QStringLiteral("U%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        if (c < 0x80 || done.contains(c) || map.out.contains(QLatin1Char(' ') + keysym))
            continue;
        if (free.isEmpty())
            return false;
        done.insert(c);
        args << QStringLiteral("-e")
             << QStringLiteral("keycode %1 = %2 %2").arg(free.takeFirst()).arg(keysym);
    }
    return args.isEmpty() || run(QStringLiteral("xmodmap"), args).ok();
}

// Waits until the program whose window has the keyboard focus has handled every event the X
// server gave it so far (the keys just pressed among them). A window manager asks a program
// whether it still answers with a ping (_NET_WM_PING) that the toolkit sends back to the root
// window in turn with its other events; this asks the same. Where no answer comes within the
// limit (no window has the focus, or its program answers no pings), the limit was the wait.
inline void settle(int limitMs = 400)
{
    QElapsedTimer clock;
    clock.start();
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    xcb_window_t focus = XCB_WINDOW_NONE;
    xcb_window_t root = XCB_WINDOW_NONE;
    if (xcb_connection_has_error(connection) == 0) {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        if (reply != nullptr && reply->focus != root && reply->focus > 1) // not None, PointerRoot
            focus = reply->focus;
        std::free(reply);
    }
    bool answered = false;
    if (focus != XCB_WINDOW_NONE) {
        const uint32_t events =
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
        static uint32_t pings = 0;
        const uint32_t ping = ++pings;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = focus;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("_NET_WM_PING");
        event.data.data32[1] = ping;
        event.data.data32[2] = focus;
        // No event mask: to the program that made the window.
        xcb_send_event(connection, 0, focus, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
        while (!answered && clock.elapsed() < limitMs &&
               xcb_connection_has_error(connection) == 0) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* back = reinterpret_cast<const xcb_client_message_event_t*>(e);
                    answered = answered || (back->window == root && back->data.data32[1] == ping);
                }
                std::free(e);
            }
            if (!answered)
                QTest::qWait(5);
        }
    }
    xcb_disconnect(connection);
    if (!answered)
        QTest::qWait(int(std::max<qint64>(0, limitMs - clock.elapsed())));
}

// Keys pressed one after another, then a wait for the program to act on them.
inline bool keys(const QStringList& names)
{
    const bool ok = xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                        QStringLiteral("150")} +
                            names)
                        .ok();
    settle();
    return ok;
}

// Gives the window the keyboard focus directly, without the window manager, then a wait for its
// program to take it.
inline bool focus(const QString& window)
{
    const bool ok = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).ok();
    settle(300);
    return ok;
}

// The window that has the keyboard focus, as the X server has it.
inline QString focusedWindow()
{
    return xdotool({QStringLiteral("getwindowfocus")}).out;
}

// Gives a window the keyboard focus the way the desktop would: through the window manager when
// there is one, directly otherwise.
inline bool activate(const QString& window)
{
    if (windowManager() == QLatin1String("none"))
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).ok();
    return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}).ok();
}

// The window's _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status); empty when
// it carries none.
inline QList<quint32> motifHints(const QString& window)
{
    const Run r = run(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), window, QStringLiteral("_MOTIF_WM_HINTS")});
    QList<quint32> fields;
    const QRegularExpression number(QStringLiteral("0x[0-9a-fA-F]+|\\b\\d+\\b"));
    const qsizetype eq = r.out.indexOf(QLatin1Char('='));
    if (!r.ok() || eq < 0)
        return fields;
    for (auto it = number.globalMatch(r.out.mid(eq + 1)); it.hasNext();)
        fields << it.next().captured(0).toUInt(nullptr, 0);
    return fields;
}

// The window's rectangle on the screen, as xwininfo reads it from the X server: its position is
// translated to the root window, so a window that a manager has put into a frame of its own is
// found where it really is.
inline QRect serverGeometry(const QString& window)
{
    const Run r = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!r.ok())
        return QRect();
    auto field = [&](const char* label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(r.out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

inline bool moveWindow(const QString& window, int x, int y)
{
    return xdotool({QStringLiteral("windowmove"), window, QString::number(x), QString::number(y)})
        .ok();
}

// Moves the window and waits until the X server has it there. A manager still placing a window
// it has just mapped may put it back where it placed it; the move is then asked for again.
inline bool moveWindowTo(const QString& window, const QPoint& to, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (!moveWindow(window, to.x(), to.y()))
            return false;
        if (QTest::qWaitFor([&] { return serverGeometry(window).topLeft() == to; }, 1000))
            return true;
    }
    return false;
}

// The middle of the Exit button of a side bar standing at `bar`: the last of the six 25-pixel
// tool buttons, under the 26-pixel title strip, inside the 1-pixel frame.
inline QPoint exitButton(const QRect& bar)
{
    return bar.topLeft() + QPoint(1 + 5 * 25 + 12, 26 + 12);
}

// Moves the pointer to `at`, waiting until it is there, and clicks the left button.
inline Run clickAt(const QPoint& at)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Where the pop-up windows (menus, tool tips: the windows no manager handles) stand on the screen
// now, as the X server has them.
inline QList<QRect> popupRects()
{
    QList<QRect> rects;
    const Run tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-fA-F]+) "),
                                   QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(tree.out); it.hasNext();) {
        const QString id = it.next().captured(1);
        const Run info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        if (!info.out.contains(QStringLiteral("IsViewable")) ||
            !info.out.contains(QStringLiteral("Override Redirect State: yes")))
            continue;
        const QRect rect = serverGeometry(id);
        if (rect.width() > 10 && rect.height() > 10)
            rects << rect;
    }
    return rects;
}

// Answers the question Exit asks, whether to save, with Enter (Yes) once it has the keyboard, and
// waits for `program` to end: empty when it ended by itself with code 0, else what went wrong.
inline QString answerSaveQuestion(QProcess& program)
{
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    if (question.isEmpty())
        return QStringLiteral("the save question did not appear");
    if (!QTest::qWaitFor([&] { return focusedWindow() == question; }, 5000))
        return QStringLiteral("the save question did not get the keyboard");
    if (!keys({QStringLiteral("Return")}))
        return QStringLiteral("Enter could not be pressed on the save question");
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(20000))
        return QStringLiteral("the program did not end");
    if (program.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the program crashed");
    if (program.exitCode() != 0)
        return QStringLiteral("the program ended with code %1").arg(program.exitCode());
    return QString();
}

// Docks the side bar standing at `start` at the top edge, the pointer away below it, and waits
// until it has hidden to the strip left in sight: whether it did.
inline bool dockAndHide(const QString& bar, const QRect& start)
{
    const QRect strip(start.left(), 0, 152, 5);
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("5"),
                    QString::number(start.bottom() + 50)})
               .ok() &&
           moveWindow(bar, start.left(), dockedTop()) &&
           QTest::qWaitFor([&] { return serverGeometry(bar) == strip; }, 10000);
}

inline QProcessEnvironment environmentWithout(const QStringList& names)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names)
        env.remove(name);
    return env;
}

// For the program under test: the X server of this test, never a Wayland one, at the scale the
// server's resources give, and a home folder of the test's own (its Favorites folder is there).
inline QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = environmentWithout(
        {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_ENABLE_HIGHDPI_SCALING",
         "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"});
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

// Says on the error output why a window of `program` whose title matches did not come: whether
// the program still runs and where each of its threads stands (gdb's backtraces where gdb is
// installed, the kernel's view of each thread otherwise), which windows match without being
// managed, and which the manager manages. For a start that fails once in many runs, so that the
// failure can be traced instead of retried.
inline void describeMissingWindow(const QProcess& program, const QString& titlePattern)
{
    QString report = QStringLiteral("--- no window matching %1 under %2 ---\n")
                         .arg(titlePattern, windowManager());
    const qint64 pid = program.processId();
    if (program.state() == QProcess::NotRunning || pid <= 0) {
        report += QStringLiteral("the program is not running: exit status %1, code %2, error %3\n")
                      .arg(program.exitStatus())
                      .arg(program.exitCode())
                      .arg(program.errorString());
    } else {
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        const QByteArray status = readFile(proc + QStringLiteral("/status"));
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith("State:") || line.startsWith("Threads:") ||
                line.startsWith("VmRSS:"))
                report += QString::fromUtf8(line) + u'\n';
        }
        const Run gdb = run(QStringLiteral("gdb"),
                            {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                             QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")},
                            {}, 60000);
        // gdb may be missing, or not allowed to attach (ptrace_scope): then the kernel's view.
        if (gdb.finished && gdb.out.contains(QStringLiteral("Thread "))) {
            report += gdb.out + u'\n';
        } else {
            // Without gdb: each thread's name, state, the kernel function it waits in, and the
            // system call it is in.
            const QStringList threads =
                QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& tid : threads) {
                const QString task = proc + QStringLiteral("/task/") + tid;
                report +=
                    QStringLiteral("thread %1 %2: %3 wchan %4 syscall %5\n")
                        .arg(tid,
                             QString::fromUtf8(readFile(task + QStringLiteral("/comm"))).trimmed(),
                             QString::fromUtf8(readFile(task + QStringLiteral("/stat")))
                                 .section(u')', 1, 1)
                                 .section(u' ', 1, 1),
                             QString::fromUtf8(readFile(task + QStringLiteral("/wchan"))),
                             QString::fromUtf8(readFile(task + QStringLiteral("/syscall")))
                                 .trimmed());
            }
        }
    }
    const Run named = xdotool({QStringLiteral("search"), QStringLiteral("--name"), titlePattern});
    report += QStringLiteral("windows with that title, shown or not: %1\n")
                  .arg(named.out.isEmpty() ? QStringLiteral("none") : named.out);
    report += QStringLiteral("windows the manager manages:");
    for (const QString& client : clientWindows())
        report += QStringLiteral(" %1 \"%2\"")
                      .arg(client, xdotool({QStringLiteral("getwindowname"), client}).out);
    report += u'\n';
    std::fputs(qPrintable(report), stderr);
}

// waitForWindow() for a window of `program`: when none comes, says why (describeMissingWindow).
inline QString waitForWindowOf(const QProcess& program, const QString& titlePattern,
                               int timeoutMs = 30000)
{
    const QString window = waitForWindow(titlePattern, timeoutMs);
    if (window.isEmpty())
        describeMissingWindow(program, titlePattern);
    return window;
}

// A copy of the program in a temporary folder of its own, which also holds its data files and
// its home folder ("home", with an empty Favorites folder), run on this test's X server with
// programEnvironment(). Ending, it ends the program if that still runs, then removes the folder.
class ProgramCopy
{
public:
    explicit ProgramCopy(const QString& program)
        : m_exe(m_dir.filePath(QStringLiteral("linkbar"))),
          m_home(m_dir.filePath(QStringLiteral("home"))), m_env(programEnvironment(m_home))
    {
        m_valid = m_dir.isValid() && QFile::copy(program, m_exe) &&
                  QDir().mkpath(m_home + QStringLiteral("/Favorites")) &&
                  m_env.contains(QStringLiteral("DISPLAY"));
    }
    ~ProgramCopy() { stop(); }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // Whether the folder, the program's copy and the home folder are there, with an X display.
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    const QString& exe() const { return m_exe; }
    const QString& home() const { return m_home; }
    // What the program starts with; changes count from the next start.
    QProcessEnvironment& environment() { return m_env; }
    QProcess& process() { return m_bar; }

    // The desktop's opener, as the program finds it on the PATH: it only notes what it was
    // given, a line each, in the file it returns.
    QString addOpener()
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        const QString opened = m_dir.filePath(QStringLiteral("opened.txt"));
        const QString opener = bin + QStringLiteral("/xdg-open");
        if (!QDir().mkpath(bin))
            return QString();
        writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$LINKBAR_OPENED\"\n");
        if (!QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QString();
        m_env.insert(QStringLiteral("PATH"), bin + u':' + m_env.value(QStringLiteral("PATH")));
        m_env.insert(QStringLiteral("LINKBAR_OPENED"), opened);
        return opened;
    }

    // Makes the copy portable, its data files (this book) beside it, with the desktop's opener
    // added: the file the opener notes into, or empty when something failed.
    QString preparePortable(const QByteArray& tree, const QByteArray& addresses)
    {
        if (!m_valid)
            return QString();
        writeFile(filePath(QStringLiteral(".portable")), {});
        testsupport::writeDataFiles(path(), tree, addresses);
        return addOpener();
    }

    // Starts the program; the side bar and any box come later.
    bool start(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        m_bar.setProcessEnvironment(m_env);
        m_bar.setProcessChannelMode(channels);
        m_bar.start(m_exe, {});
        return m_bar.waitForStarted();
    }

    // Starts the program and waits for its side bar: the bar's window, or empty when it did not
    // appear.
    QString startBar(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        return start(channels) ? waitForWindowOf(m_bar, QStringLiteral("^Orvane")) : QString();
    }

    // Ends the program at once if it still runs.
    void stop()
    {
        if (m_bar.state() != QProcess::NotRunning) {
            m_bar.kill();
            m_bar.waitForFinished();
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_exe;
    QString m_home;
    QProcessEnvironment m_env;
    QProcess m_bar;
    bool m_valid = false;
};

// A portable copy of `program` with a book of the test's and the desktop's opener, its side bar
// started; linkbar.ini holds `ini` from the start where that is not empty.
struct PortableBar
{
    PortableBar(const QString& program, const QByteArray& tree, const QByteArray& addresses,
                const QByteArray& ini = {})
        : copy(program)
    {
        opened = copy.preparePortable(tree, addresses);
        if (opened.isEmpty()) {
            failure = QStringLiteral("the portable copy could not be made");
            return;
        }
        if (!ini.isEmpty())
            writeFile(copy.filePath(QStringLiteral("linkbar.ini")), ini);
        window = copy.startBar();
        if (window.isEmpty())
            failure = QStringLiteral("the side bar did not appear");
    }

    ProgramCopy copy;
    QString opened;  // the file the desktop's opener notes into
    QString window;  // the side bar's
    QString failure; // what did not come up; empty when all did
};

} // namespace xsession
