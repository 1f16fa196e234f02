// The real program in a real X server: docking at the top edge, checked against the window's
// geometry as the X server itself has it, and dragging by the title strip.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <xcb/xcb.h>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

bool movePointer(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}).ok();
}

// The whole screen as it is shown now.
QImage screenshot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path})
             .ok())
        return QImage();
    return QImage(path);
}

// A window manager of the test's own, slow to place a new window, as a manager on a busy desktop
// can be: it puts the window into a frame of its own made at the screen's top left corner, and
// only after a while moves the frame to where the window asked to be and shows it. On a bare X
// server only: one manager at a time.
class SlowManager : public QObject
{
public:
    explicit SlowManager(int delayMs)
        : m_delayMs(delayMs), m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        if (xcb_generic_error_t* error = xcb_request_check(
                m_connection, xcb_change_window_attributes_checked(m_connection, m_root,
                                                                   XCB_CW_EVENT_MASK, &events))) {
            std::free(error);
            return;
        }
        auto* notifier =
            new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &SlowManager::handleEvents);
        m_valid = true;
    }
    ~SlowManager() override { xcb_disconnect(m_connection); }
    SlowManager(const SlowManager&) = delete;
    SlowManager& operator=(const SlowManager&) = delete;

    bool isValid() const { return m_valid; }

private:
    struct Frame
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        QPoint wanted; // where the window last asked to be
    };

    void handleEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(m_connection);
    }

    void manage(xcb_window_t window)
    {
        if (m_frames.contains(window)) {
            xcb_map_window(m_connection, window);
            return;
        }
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry == nullptr)
            return;
        Frame& frame = m_frames[window];
        frame.window = xcb_generate_id(m_connection);
        frame.wanted = QPoint(geometry->x, geometry->y);
        // The window's own requests to move inside the frame come here too.
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, frame.window, m_root, 0, 0,
                          geometry->width, geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        std::free(geometry);
        xcb_reparent_window(m_connection, window, frame.window, 0, 0);
        // As Openbox may, it tells the window its frame's place, the corner for now, and says
        // nothing more once the frame is in place.
        tellPlace(window, QPoint(0, 0));
        QTimer::singleShot(m_delayMs, this, [this, window] {
            const Frame placed = m_frames.value(window);
            const uint32_t at[] = {uint32_t(placed.wanted.x()), uint32_t(placed.wanted.y())};
            xcb_configure_window(m_connection, placed.window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
            xcb_map_window(m_connection, window);
            xcb_map_window(m_connection, placed.window);
            xcb_flush(m_connection);
        });
    }

    // A synthetic ConfigureNotify: the window's place on the root window is its frame's.
    void tellPlace(xcb_window_t window, QPoint at)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry == nullptr)
            return;
        xcb_configure_notify_event_t notify{};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = window;
        notify.window = window;
        notify.above_sibling = XCB_WINDOW_NONE;
        notify.x = int16_t(at.x());
        notify.y = int16_t(at.y());
        notify.width = geometry->width;
        notify.height = geometry->height;
        std::free(geometry);
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notify));
    }

    // Sizes go to the window and its frame; a framed window's place is its frame's.
    void configure(const xcb_configure_request_event_t& request)
    {
        const auto found = m_frames.find(request.window);
        const bool framed = found != m_frames.end();
        uint16_t mask = 0;
        QList<uint32_t> values;
        if (!framed && (request.value_mask & XCB_CONFIG_WINDOW_X) != 0) {
            mask |= XCB_CONFIG_WINDOW_X;
            values << uint32_t(request.x);
        }
        if (!framed && (request.value_mask & XCB_CONFIG_WINDOW_Y) != 0) {
            mask |= XCB_CONFIG_WINDOW_Y;
            values << uint32_t(request.y);
        }
        if ((request.value_mask & XCB_CONFIG_WINDOW_WIDTH) != 0) {
            mask |= XCB_CONFIG_WINDOW_WIDTH;
            values << request.width;
        }
        if ((request.value_mask & XCB_CONFIG_WINDOW_HEIGHT) != 0) {
            mask |= XCB_CONFIG_WINDOW_HEIGHT;
            values << request.height;
        }
        xcb_configure_window(m_connection, request.window, mask, values.constData());
        if (!framed)
            return;
        if ((request.value_mask & XCB_CONFIG_WINDOW_X) != 0)
            found->wanted.setX(request.x);
        if ((request.value_mask & XCB_CONFIG_WINDOW_Y) != 0)
            found->wanted.setY(request.y);
        // Moved into place only once shown; until then the frame stays where it was made.
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, found->window), nullptr);
        const bool shown = attributes != nullptr && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(attributes);
        if (shown) {
            const uint32_t at[] = {uint32_t(found->wanted.x()), uint32_t(found->wanted.y())};
            xcb_configure_window(m_connection, found->window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        }
        // The frame keeps the window's size.
        values.clear();
        if ((request.value_mask & XCB_CONFIG_WINDOW_WIDTH) != 0)
            values << request.width;
        if ((request.value_mask & XCB_CONFIG_WINDOW_HEIGHT) != 0)
            values << request.height;
        const uint16_t sizes =
            request.value_mask & (XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT);
        if (sizes != 0)
            xcb_configure_window(m_connection, found->window, sizes, values.constData());
    }

    int m_delayMs;
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QHash<xcb_window_t, Frame> m_frames;
    bool m_valid = false;
};

} // namespace

class TestRealDocking : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void docksAtTheTopEdge();
    void dragsByTheTitleStrip_data();
    void dragsByTheTitleStrip();
    void dialogOverTheBarCountsAsAway();
    void menuAtThePointer_data();
    void menuAtThePointer();
    void staysWhereASlowManagerPutsIt();

private:
    ProgramCopy* m_copy = nullptr;
    QString m_window;
    QRect m_start;
    int m_screenHeight = 0;

    // Waits until the server has the window's top at `top`, at full height.
    bool topBecomes(int top, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                const QRect at = serverGeometry(m_window);
                return at.top() == top && at.height() == m_start.height();
            },
            timeoutMs);
    }
    // Waits until the side bar is hidden: a strip 5 pixels high at the top of the screen.
    bool hides(int timeoutMs = 5000)
    {
        const QRect strip(m_start.left(), 0, 152, 5);
        return QTest::qWaitFor([&] { return serverGeometry(m_window) == strip; }, timeoutMs);
    }
};

void TestRealDocking::init()
{
    m_copy = new ProgramCopy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(m_copy->isValid());
    testsupport::writeDataFiles(m_copy->path(), toAnsi(QStringLiteral("常用网站\r\n\t百度\r\n")),
                                toAnsi(QStringLiteral("常用网站\r\nhttp://www.baidu.com\r\n")));
    // That one brings a manager of its own first.
    if (QByteArrayView(QTest::currentTestFunction()) == "staysWhereASlowManagerPutsIt")
        return;
    m_window = m_copy->startBar(QProcess::ForwardedErrorChannel);
    QVERIFY2(!m_window.isEmpty(), "the side bar did not appear");

    const Run screen = xdotool({QStringLiteral("getdisplaygeometry")});
    QVERIFY(screen.ok());
    m_screenHeight = screen.out.section(QLatin1Char(' '), 1, 1).toInt();
    m_start = serverGeometry(m_window);
    QCOMPARE(m_start.height(), m_screenHeight - 100);
    QCOMPARE(m_start.top(), 50);
}

void TestRealDocking::cleanup()
{
    delete m_copy;
    m_copy = nullptr;
}

void TestRealDocking::docksAtTheTopEdge()
{
    const int left = m_start.left();
    const QPoint away(5, m_screenHeight - 5);

    QVERIFY(movePointer(away.x(), away.y()));
    QVERIFY(moveWindow(m_window, left, dockedTop()));
    QVERIFY2(hides(), "a docked side bar did not hide");
    // On the screen: the bottom strip's last rows and the window's bottom edge under them, 5
    // rows at the top of the screen, and below them what lies behind the side bar.
    const QColor strip(142, 173, 37);
    QImage shot;
    QVERIFY(QTest::qWaitFor(
        [&] {
            shot = screenshot();
            return shot.pixelColor(left + 3, 0) == strip && shot.pixelColor(left + 3, 3) == strip;
        },
        5000));
    QVERIFY(shot.pixelColor(left + 3, 4) != strip);
    QVERIFY(shot.pixelColor(left + 3, 5) != shot.pixelColor(left + 3, 4));

    // The 5 pixels left on the screen bring it back.
    QVERIFY(movePointer(left + 20, 2));
    QVERIFY2(topBecomes(0), "the side bar did not come back under the pointer");

    QVERIFY(movePointer(away.x(), away.y()));
    QVERIFY2(hides(), "the side bar did not hide again");

    QVERIFY(moveWindowTo(m_window, QPoint(left, undockedTop())));
    QTest::qWait(500);
    QCOMPARE(serverGeometry(m_window).top(), undockedTop());
}

void TestRealDocking::dragsByTheTitleStrip_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("left button") << "1";
    QTest::newRow("middle button") << "2";
    QTest::newRow("right button") << "3";
}

void TestRealDocking::dragsByTheTitleStrip()
{
    QFETCH(QString, button);
    const QPoint grip = m_start.topLeft() + QPoint(20, 10);
    QVERIFY(movePointer(grip.x(), grip.y()));
    QVERIFY(xdotool({QStringLiteral("mousedown"), button}).ok());
    // Down by less than the room below the side bar: some managers (KWin) keep a window that
    // the program moves inside the screen.
    QVERIFY(movePointer(grip.x() + 15, grip.y() + 10));
    QVERIFY(movePointer(grip.x() + 30, grip.y() + 30));
    const QRect moved = m_start.translated(30, 30);
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(m_window) == moved; }, 5000),
             "the side bar did not follow the pointer");
    QVERIFY(xdotool({QStringLiteral("mouseup"), button}).ok());

    // Once the button is up, the window stays where it was left.
    QVERIFY(movePointer(grip.x() + 200, grip.y() + 200));
    QTest::qWait(300);
    QCOMPARE(serverGeometry(m_window), moved);
}

// The Help and About dialog, opened from the docked side bar and lying over it: the pointer on
// the dialog is away from the side bar, which hides behind it.
void TestRealDocking::dialogOverTheBarCountsAsAway()
{
    const int left = m_start.left();
    // The help button is the fourth of the 25-pixel buttons under the title strip.
    const QPoint help(left + 1 + 3 * 25 + 12, 26 + 12);
    QVERIFY(movePointer(help.x(), help.y()));
    QVERIFY(moveWindow(m_window, left, dockedTop()));
    QVERIFY2(topBecomes(0), "the side bar under the pointer did not move to the top edge");
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}).ok());
    const QString dialog = waitForWindow(QStringLiteral("^帮助与关于$"));
    QVERIFY2(!dialog.isEmpty(), "the Help and About dialog did not appear");

    const QRect both = serverGeometry(dialog) & serverGeometry(m_window);
    QVERIFY(!both.isEmpty());
    QVERIFY(movePointer(both.center().x(), both.center().y()));
    QVERIFY2(hides(), "the side bar did not hide behind the dialog");
}

void TestRealDocking::menuAtThePointer_data()
{
    // Each row is a start of its own: where the window manager puts the side bar, and when it
    // tells the program, can differ from start to start.
    QTest::addColumn<QPoint>("at"); // from the side bar's top left corner
    QTest::newRow("first start, on a category") << QPoint(60, 70);
    QTest::newRow("second start, below the rows") << QPoint(100, 400);
    QTest::newRow("third start, near the bottom") << QPoint(30, 600);
}

// A right click on the tree opens the menu with its top left corner at the pointer.
void TestRealDocking::menuAtThePointer()
{
    QFETCH(QPoint, at);
    const QPoint pointer = m_start.topLeft() + at;
    QVERIFY(movePointer(pointer.x(), pointer.y()));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}).ok());
    QRect menu;
    const bool opened = QTest::qWaitFor(
        [&] {
            const QList<QRect> popups = popupRects();
            for (const QRect& rect : popups) {
                if (rect.height() > 100)
                    menu = rect;
            }
            return !menu.isNull();
        },
        5000);
    QVERIFY2(opened, "the pop-up menu did not open");
    // Where the menu does not fit below the pointer, it opens upwards from it.
    if (menu.topLeft() != pointer)
        QCOMPARE(QPoint(menu.left(), menu.bottom() + 1), pointer);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}).ok());
}

// A manager that frames a new window at the screen's corner and moves the frame into place a
// second later: the side bar, looking where the server has it before it is shown, must not take
// the frame's first place for its own (it would move to the top edge there, and hide).
void TestRealDocking::staysWhereASlowManagerPutsIt()
{
    if (windowManager() != QLatin1String("none"))
        QSKIP("the test is the window manager here: on the bare server only");
    SlowManager manager(1000);
    QVERIFY(manager.isValid());
    m_window = m_copy->startBar(QProcess::ForwardedErrorChannel);
    QVERIFY2(!m_window.isEmpty(), "the side bar did not appear");
    const Run screen = xdotool({QStringLiteral("getdisplaygeometry")});
    QVERIFY(screen.ok());
    const int width = screen.out.section(QLatin1Char(' '), 0, 0).toInt();
    const int height = screen.out.section(QLatin1Char(' '), 1, 1).toInt();
    const QRect centred((width - 152) / 2, 50, 152, height - 100);
    QTRY_COMPARE_WITH_TIMEOUT(serverGeometry(m_window), centred, 5000);
    // It looks again 1.5 s after it first showed: by 3 s it would have moved.
    QVERIFY(!QTest::qWaitFor([&] { return serverGeometry(m_window) != centred; }, 3000));
}

QTEST_GUILESS_MAIN(TestRealDocking)
#include "tst_realdocking.moc"
