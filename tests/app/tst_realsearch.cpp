// The desktop's search asks the real program on a session bus of its own (dbus-run-session),
// as KRunner and GNOME Shell ask it: "bd" finds 百度 first and Run opens it, "cq" finds 重庆 and
// a sub-search narrows, LaunchSearch opens the filter, every side bar answers for its own book
// only, and hostile calls get an empty answer or an error and change nothing.
#include "XSession.h"
#include "support/DesktopBook.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace xsession;
using testsupport::kDesktopAddressFile;
using testsupport::kDesktopTreeFile;

namespace {

const QString kPath = QStringLiteral("/org/example/linkbar/Search");
// This name is itself a prefix of kRunnerPrefix, so names(kInstalledName) returns the KRunner
// names as well: one name for a portable copy, two for an installed one.
const QString kInstalledName = QStringLiteral("org.example.linkbar");
const QString kRunnerPrefix = QStringLiteral("org.example.linkbar.KRunner.");
const QString kRunner = QStringLiteral("org.kde.krunner1");
const QString kProvider = QStringLiteral("org.gnome.Shell.SearchProvider2");

// A session bus of the test's own, for as long as the object lives.
class SessionBus
{
public:
    // dbus-run-session starts a bus and runs the shell inside it; the shell prints the bus address
    // as one line and turns into cat. The session lasts as long as cat does, and cat waits for the
    // end of its input, so the destructor decides when the bus goes. If a step fails, the address
    // stays empty, which the tests check first.
    SessionBus()
    {
        m_bus.start(QStringLiteral("dbus-run-session"),
                    {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat")});
        if (m_bus.waitForStarted() && m_bus.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    }
    // The named connection goes first: connectToBus() returns an existing connection of the same
    // name whatever address it is given, so the next test's bus would otherwise get the link to
    // this one.
    ~SessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        // End of input ends cat, and with it the session and its bus. The kill is for a session
        // that has not ended within 5 seconds; the wait after it keeps QProcess from being
        // destroyed while its process still runs.
        m_bus.closeWriteChannel();
        if (!m_bus.waitForFinished(5000)) {
            m_bus.kill();
            m_bus.waitForFinished();
        }
    }
    const QString& address() const { return m_address; }
    QDBusConnection connection() const
    {
        // The first call connects and later ones get the same connection back under the name
        // "test", so a service name registered through one returned object stays held after that
        // object is gone.
        return QDBusConnection::connectToBus(m_address, QStringLiteral("test"));
    }
    // The names on the bus that start with `prefix`.
    QStringList names(const QString& prefix) const
    {
        QStringList found;
        // value() is an empty list when the bus does not answer, so a failed query looks like no
        // names at all. The unique names in the list begin with a colon and cannot match a prefix
        // used here.
        for (const QString& name : connection().interface()->registeredServiceNames().value()) {
            if (name.startsWith(prefix))
                found << name;
        }
        return found;
    }

private:
    QProcess m_bus;
    QString m_address;
};

// A copy of the program on the bus, with a book of its own: portable, or installed (its data in
// the home folder, where the installed program keeps it).
struct Bar
{
    ProgramCopy copy{QStringLiteral(LINKBAR_EXE)};
    // The file in which the opened addresses gather, one a line in the order of opening. While
    // nothing has been opened, readFile() gives "<missing>" for it.
    QString opened;
    QString window;

    // Everything the program finds at its start is put in place before startBar(): the marker or
    // the home folder, the data files, the opener and the bus address. A process gets its
    // environment when it starts, so a later insert would not reach it. False means that the copy,
    // the folder, the opener or the window failed.
    bool start(const SessionBus& bus, bool installed, const QByteArray& tree,
               const QByteArray& addresses,
               QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        if (!copy.isValid())
            return false;
        QString folder = copy.path();
        if (installed) {
            folder = copy.filePath(QStringLiteral("home/.local/share/linkbar"));
            // Without this variable the data folder falls back to .local/share in the home folder,
            // the one made here. A value left in the environment would send the program to another
            // folder and another book.
            copy.environment().remove(QStringLiteral("XDG_DATA_HOME"));
            if (!QDir().mkpath(folder))
                return false;
        } else {
            writeFile(copy.filePath(QStringLiteral(".portable")), {});
        }
        testsupport::writeDataFiles(folder, tree, addresses);
        opened = copy.addOpener();
        // The program registers its names on the test's own bus, so the count of names there is
        // not disturbed by a side bar running on the desktop's bus.
        copy.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        window = copy.startBar(channels);
        return !opened.isEmpty() && !window.isEmpty();
    }
};

// gdbus, as a desktop's search asks: its answer in GVariant text, or "error: ..." .
QString gdbus(const SessionBus& bus, const QString& name, const QString& method,
              const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // gdbus reads the arguments as GVariant text: a single string may stand bare, as in bd, but an
    // array has to be written out, as in ['cq'].
    const Run r = run(QStringLiteral("gdbus"),
                      QStringList{"call", "--session", "--dest", name, "--object-path", kPath,
                                  "--method", method} +
                          args,
                      env);
    // A run that did not finish has no exit code worth reading, so this comes before the code is
    // looked at. Errors are returned as text in place of the answer, and a failed QCOMPARE then
    // prints the reason.
    if (!r.finished)
        return QStringLiteral("error: no answer");
    return r.exitCode == 0 ? r.out : QStringLiteral("error: ") + r.err.trimmed();
}

// KRunner's matches in gdbus's answer: "id|text|type|subtext" each.
QStringList krunnerMatches(const QString& answer)
{
    // The groups take the id, the text, the type number and the subtext; the icon name and the
    // relevance are matched but not kept. A match without a 32 by 32 icon or without a subtext is
    // not found at all, so the callers' counts check these too.
    static const QRegularExpression match(
        QStringLiteral("\\('([^']*)', '([^']*)', '[^']*', (\\d+), [\\d.]+, \\{'icon-data': "
                       "<\\(32, 32, [^)]*\\)>, 'subtext': <'([^']*)'>\\}\\)"));
    QStringList found;
    for (auto it = match.globalMatch(answer); it.hasNext();) {
        const auto m = it.next();
        // The tests take the id back with section('|', 0, 0), so this relies on ids without a '|'.
        found << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(u'|');
    }
    return found;
}

// The strings of an array of strings in gdbus's answer.
QStringList strings(const QString& answer)
{
    // Takes whatever stands in single quotes: (['a', 'b'],) gives a and b, and the empty answer
    // (@as [],) gives an empty list.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QStringList found;
    for (auto it = quoted.globalMatch(answer); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// Writes strings as a GVariant array for gdbus's command line: a and b become ['a', 'b']. Nothing
// is escaped, so items must not hold a quote or a backslash; the ids passed here come out of
// strings(), which cannot return one with a quote.
QString gvariantList(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted << u'\'' + item + u'\'';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

// The tests count the names on the bus, so each test function makes a SessionBus of its own and
// starts its own side bars; nothing is carried from one to the next.
class TestRealSearch : public QObject
{
    Q_OBJECT

private slots:
    void krunnerFindsAndOpens();
    void eachBarAnswersForItsOwnBook();
    void gnomeShellFindsNarrowsAndLaunches();
    void hostileCalls();
    void noBusOrNameTaken();
};

void TestRealSearch::krunnerFindsAndOpens()
{
    // Declared before the side bar, so it is destroyed after it: the bus is still there while the
    // program's copy is taken down. The other tests keep the same order.
    SessionBus bus;
    QVERIFY(!bus.address().isEmpty());
    Bar bar;
    QVERIFY(bar.start(bus, false, kDesktopTreeFile, kDesktopAddressFile));
    // A portable copy answers KRunner only, under a name of its data folder.
    QTRY_COMPARE_WITH_TIMEOUT(bus.names(kRunnerPrefix).size(), 1, 10000);
    // Both prefixes find the same single name, which shows that a portable copy does not claim the
    // installed program's plain name.
    QCOMPARE(bus.names(kInstalledName), bus.names(kRunnerPrefix));
    const QString name = bus.names(kRunnerPrefix).first();

    // GVariant text writes the type of an empty array, since no element shows it; the other empty
    // answers compared below look alike for the same reason.
    QCOMPARE(gdbus(bus, name, kRunner + ".Actions", {}), QStringLiteral("(@a(sss) [],)"));
    const QString answer = gdbus(bus, name, kRunner + ".Match", {"bd"});
    qInfo("Match bd: %s", qPrintable(answer.left(300)));
    // The letters are pinyin initials: 百度 is b-d, the whole term; 宝岛眼镜 is b-d-y-j and begins with
    // it; 一百度 is y-b-d and holds it further on. The type is 100 for the whole name and 30 for the
    // two partial matches.
    const QStringList matches = krunnerMatches(answer);
    QCOMPARE(matches.size(), 3);
    // The whole name first, then the name's start, then the rest; its category beside it.
    QVERIFY2(matches[0].endsWith(QStringLiteral("|百度|100|常用网站")), qPrintable(matches[0]));
    QVERIFY2(matches[1].endsWith(QStringLiteral("|宝岛眼镜|30|常用网站")), qPrintable(matches[1]));
    QVERIFY2(matches[2].endsWith(QStringLiteral("|一百度|30|常用网站")), qPrintable(matches[2]));
    // The icon is raw pixels: 32 wide, 32 high, 128 bytes a row, with alpha, 8 bits a sample and 4
    // channels, and 32 × 4 = 128.
    QVERIFY(answer.contains(QStringLiteral("'icon-data': <(32, 32, 128, true, 8, 4,")));

    // Run opens through the desktop's opener, as Open does.
    const QString baidu = matches[0].section(u'|', 0, 0);
    // Run answers "()" even for an id it does not open, as the next test shows, so the opener's
    // file is the real proof. It is polled because the opener is a process of its own.
    QCOMPARE(gdbus(bus, name, kRunner + ".Run", {baidu, ""}), QStringLiteral("()"));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(bar.opened), QByteArray("http://www.baidu.com/\n"), 5000);
    // The full pinyin finds entries as the initials do.
    QCOMPARE(krunnerMatches(gdbus(bus, name, kRunner + ".Match", {"chongqing"})).size(), 2);
    QCOMPARE(gdbus(bus, name, kRunner + ".Match", {"xyzzy"}),
             QStringLiteral("(@a(sssida{sv}) [],)"));
}

void TestRealSearch::eachBarAnswersForItsOwnBook()
{
    SessionBus bus;
    QVERIFY(!bus.address().isEmpty());
    Bar one;
    Bar two;
    QVERIFY(one.start(bus, false, kDesktopTreeFile, kDesktopAddressFile));
    // Nothing in this book matches "bd", so the number of matches tells the two side bars apart.
    QVERIFY(two.start(bus, false, "A\r\n\tXinlang\r\n", "A\r\nhttp://two.example.com/\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(bus.names(kRunnerPrefix).size(), 2, 10000);
    QStringList found;
    QString oneName;
    QString baidu;
    for (const QString& name : bus.names(kRunnerPrefix)) {
        const QStringList matches = krunnerMatches(gdbus(bus, name, kRunner + ".Match", {"bd"}));
        found << QString::number(matches.size());
        if (!matches.isEmpty()) {
            oneName = name;
            baidu = matches[0].section(u'|', 0, 0);
        }
    }
    // The order of the names on the bus is not known, so the counts are sorted before they are
    // compared.
    found.sort();
    QCOMPARE(found, QStringList({"0", "3"}));
    // The other side bar does not open the first one's result.
    for (const QString& name : bus.names(kRunnerPrefix)) {
        if (name != oneName)
            QCOMPARE(gdbus(bus, name, kRunner + ".Run", {baidu, ""}), QStringLiteral("()"));
    }
    // That nothing happens cannot be polled for: a wrongly started opener gets half a second to
    // write its file before both files are read.
    QTest::qWait(500);
    QCOMPARE(readFile(two.opened), QByteArray("<missing>"));
    QCOMPARE(readFile(one.opened), QByteArray("<missing>"));
}

void TestRealSearch::gnomeShellFindsNarrowsAndLaunches()
{
    SessionBus bus;
    QVERIFY(!bus.address().isEmpty());
    Bar bar;
    QVERIFY(bar.start(bus, true, kDesktopTreeFile, kDesktopAddressFile));
    // Two names: the plain one that GNOME Shell asks and the KRunner one, which shares its prefix.
    QTRY_COMPARE_WITH_TIMEOUT(bus.names(kInstalledName).size(), 2, 10000);

    const QString initial =
        gdbus(bus, kInstalledName, kProvider + ".GetInitialResultSet", {"['cq']"});
    qInfo("GetInitialResultSet cq: %s", qPrintable(initial));
    const QStringList ids = strings(initial);
    QCOMPARE(ids.size(), 2);
    const QString metas =
        gdbus(bus, kInstalledName, kProvider + ".GetResultMetas", {gvariantList(ids)});
    qInfo("GetResultMetas: %s", qPrintable(metas.left(300)));
    QVERIFY2(metas.contains(QStringLiteral("'name': <'重庆'>")), qPrintable(metas.left(300)));
    // The closing quote is part of the text searched for, so 重庆 is not found inside 重庆旅游. The
    // order matters below, where ids[0] is taken as 重庆 and ids[1] as 重庆旅游.
    QVERIFY(metas.indexOf(QStringLiteral("'name': <'重庆'>")) <
            metas.indexOf(QStringLiteral("'name': <'重庆旅游'>")));
    QVERIFY(metas.contains(QStringLiteral("'description': <'城市'>")));
    QVERIFY(metas.contains(QStringLiteral("'icon-data': <(32, 32, 128, true, 8, 4,")));

    // A sub-search narrows the results it is given.
    const QStringList narrowed =
        strings(gdbus(bus, kInstalledName, kProvider + ".GetSubsearchResultSet",
                      {gvariantList(ids), "['cqly']"}));
    QCOMPARE(narrowed, QStringList{ids[1]});
    // 重庆旅游 matches "cqly" and is in the book, but its id is not among those passed in, so the
    // answer is empty: a sub-search looks through the given ids and not through the book again.
    QCOMPARE(strings(gdbus(bus, kInstalledName, kProvider + ".GetSubsearchResultSet",
                           {gvariantList({ids[0]}), "['cqly']"})),
             QStringList());

    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".ActivateResult", {ids[1], "['cqly']", "0"}),
             QStringLiteral("()"));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(bar.opened), QByteArray("http://travel.example.com/cq\n"),
                              5000);

    // LaunchSearch: the side bar with the filter holding the terms, and the keyboard.
    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".LaunchSearch", {"['bd']", "0"}),
             QStringLiteral("()"));
    // The keys go to whichever window has the focus, so Return has to wait until LaunchSearch has
    // brought the side bar forward.
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), bar.window, 5000);
    QVERIFY(keys({"Return"}));
    // The opener's file grows, so the earlier address is expected again before the new one. The
    // filter's choice for "bd" is not the address that Run opened for the first KRunner match of
    // the same term.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(bar.opened),
                              QByteArray("http://travel.example.com/cq\nhttp://yi.example.com/\n"),
                              5000);

    // An import changes the book: the ids given before it open nothing.
    const QString bookmarks = bar.copy.filePath(QStringLiteral("bookmarks.html"));
    writeFile(bookmarks, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                         "<DT><A HREF=\"http://new.example.com/\">New</A>\n</DL><p>\n");
    // A second process of the same copy, with the same environment, does the import while the side
    // bar runs, so the change reaches the side bar from outside.
    const Run import = run(bar.copy.exe(), {"--import", bookmarks}, bar.copy.environment());
    QVERIFY2(import.ok(), qPrintable(import.err));
    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".ActivateResult", {ids[0], "['cq']", "0"}),
             QStringLiteral("()"));
    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".GetResultMetas", {gvariantList(ids)}),
             QStringLiteral("(@aa{sv} [],)"));
    QTest::qWait(500);
    QCOMPARE(readFile(bar.opened),
             QByteArray("http://travel.example.com/cq\nhttp://yi.example.com/\n"));
}

// These calls go through QtDBus and not gdbus: gdbus turns its arguments into the types the method
// declares, so a wrong type would not get through, and a 1 MiB term is too long for one
// command-line argument on Linux.
void TestRealSearch::hostileCalls()
{
    SessionBus bus;
    QVERIFY(!bus.address().isEmpty());
    Bar bar;
    QVERIFY(bar.start(bus, true, kDesktopTreeFile, kDesktopAddressFile));
    QTRY_COMPARE_WITH_TIMEOUT(bus.names(kInstalledName).size(), 2, 10000);
    const QString runner = bus.names(kRunnerPrefix).first();
    QDBusConnection connection = bus.connection();
    QVERIFY(connection.isConnected());

    const auto call = [&](const QString& name, const QString& interface, const QString& method,
                          const QVariantList& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(name, kPath, interface, method);
        message.setArguments(args);
        // Blocks for at most 10 seconds. When no reply comes, Qt makes up an error message named
        // NoReply, which the loop below has to tell from an error the program sent.
        return connection.call(message, QDBus::Block, 10000);
    };
    // A valid id, for the calls that pass one along with something wrong.
    const QDBusMessage found =
        call(kInstalledName, kProvider, "GetInitialResultSet", {QStringList{"bd"}});
    QCOMPARE(found.type(), QDBusMessage::ReplyMessage);
    // value(0) of an empty argument list is an invalid QVariant and gives an empty list, so an
    // unexpected reply fails at the size check below and not at ids[0].
    const QStringList ids = found.arguments().value(0).toStringList();
    QCOMPARE(ids.size(), 3);

    const QString mebibyte(1024 * 1024, u'b');
    QStringList manyIds;
    for (int i = 0; i < 100000; ++i)
        manyIds << ids[0] + QString::number(i);
    // The valid id comes last, yet the rows that use this list expect an empty answer: a list this
    // long must yield nothing, not even for the id that would count in a short one.
    manyIds << ids[0];
    // "bd" alone finds three entries, so an empty answer to this list comes from the number of
    // terms and not from the term.
    const QStringList manyTerms(10000, QStringLiteral("bd"));

    struct Hostile
    {
        const char* what;
        QString name;
        QString interface;
        QString method;
        QVariantList args;
        // True where the argument types do not fit the method or the method does not exist; false
        // where the types fit and the values are unknown or far too large.
        bool error; // else an empty answer
    };
    const QList<Hostile> table = {
        {"Match of a number", runner, kRunner, "Match", {42}, true},
        {"Match of two strings", runner, kRunner, "Match", {"bd", "bd"}, true},
        {"Match of a 1 MiB term", runner, kRunner, "Match", {mebibyte}, false},
        {"Run of an unknown id", runner, kRunner, "Run", {"nobody-0-0", ""}, false},
        {"Run with an action", runner, kRunner, "Run", {ids[0], "delete"}, false},
        {"Run of numbers", runner, kRunner, "Run", {1, 2}, true},
        {"no such method", runner, kRunner, "Delete", {ids[0]}, true},
        {"initial set of a 1 MiB term",
         kInstalledName,
         kProvider,
         "GetInitialResultSet",
         {QStringList{mebibyte}},
         false},
        {"initial set of 10,000 terms",
         kInstalledName,
         kProvider,
         "GetInitialResultSet",
         {manyTerms},
         false},
        {"initial set of a string", kInstalledName, kProvider, "GetInitialResultSet", {"bd"}, true},
        {"metas of 100,000 ids", kInstalledName, kProvider, "GetResultMetas", {manyIds}, false},
        {"metas of unknown ids",
         kInstalledName,
         kProvider,
         "GetResultMetas",
         {QStringList{"", "x", "0-0-0", ids[0] + "x"}},
         false},
        {"sub-search of 100,000 ids",
         kInstalledName,
         kProvider,
         "GetSubsearchResultSet",
         {manyIds, QStringList{"bd"}},
         false},
        {"activate an unknown id",
         kInstalledName,
         kProvider,
         "ActivateResult",
         {"x", QStringList{}, 0u},
         false},
        {"activate with the wrong types",
         kInstalledName,
         kProvider,
         "ActivateResult",
         {ids[0], "bd", "now"},
         true},
        {"launch with a string", kInstalledName, kProvider, "LaunchSearch", {"bd", 0u}, true},
    };
    for (const Hostile& hostile : table) {
        const QDBusMessage reply =
            call(hostile.name, hostile.interface, hostile.method, hostile.args);
        if (hostile.error) {
            QVERIFY2(reply.type() == QDBusMessage::ErrorMessage, hostile.what);
            // A timeout also arrives as an error message. Without this check a program that hung
            // or dropped the call would pass for one that refused it.
            QVERIFY2(reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                     hostile.what);
            continue;
        }
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage,
                 qPrintable(QString::fromLatin1(hostile.what) + u' ' + reply.errorMessage()));
        // Run and ActivateResult reply without arguments, so the loop does not run for them and
        // the bare reply counts as empty.
        for (const QVariant& answer : reply.arguments()) {
            bool empty = answer.toStringList().isEmpty();
            // QtDBus hands over an array of strings as a QStringList, but the arrays of matches
            // and metas as a QDBusArgument still to be read. For those toStringList() is empty
            // whatever they hold, so the array is opened to see whether it has a first element.
            if (answer.canConvert<QDBusArgument>()) {
                const QDBusArgument array = answer.value<QDBusArgument>();
                array.beginArray();
                empty = array.atEnd();
                array.endArray();
            }
            QVERIFY2(empty, hostile.what);
        }
    }
    // Sent once more so that the log shows the error a caller gets.
    const QDBusMessage wrong = call(runner, kRunner, "Match", {42});
    qInfo("a hostile call, Match(42): %s: %s", qPrintable(wrong.errorName()),
          qPrintable(wrong.errorMessage()));

    // While a dialog of the side bar is open (help, F1), nothing is answered or opened.
    QVERIFY(activate(bar.window));
    QVERIFY(keys({"F1"}));
    const QString dialog = waitForWindow(QStringLiteral("^帮助与关于$"));
    QVERIFY2(!dialog.isEmpty(), "the help dialog did not open");
    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".GetInitialResultSet", {"['bd']"}),
             QStringLiteral("(@as [],)"));
    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".ActivateResult", {ids[0], "['bd']", "0"}),
             QStringLiteral("()"));
    QCOMPARE(gdbus(bus, kInstalledName, kProvider + ".LaunchSearch", {"['bd']", "0"}),
             QStringLiteral("()"));
    // Escape must reach the dialog, so it is brought to the front first. Its window has to be gone
    // before the search is asked again, as an open dialog makes the answer empty.
    QVERIFY(activate(dialog));
    QVERIFY(keys({"Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^帮助与关于$"), 0).isEmpty(), 5000);

    // The side bar runs on, opened nothing, and answers as before.
    QCOMPARE(bar.copy.process().state(), QProcess::Running);
    // Covers the whole test: neither the calls in the table nor the activation during the dialog
    // reached the opener.
    QCOMPARE(readFile(bar.opened), QByteArray("<missing>"));
    QCOMPARE(strings(gdbus(bus, kInstalledName, kProvider + ".GetInitialResultSet", {"['bd']"})),
             ids);
}

void TestRealSearch::noBusOrNameTaken()
{
    // No session bus: the side bar runs, and says so in one line.
    {
        Bar bar;
        QVERIFY(bar.copy.isValid());
        // The variable points at a socket that does not exist and is not just removed: without it
        // a D-Bus library may look for the user's bus in other places. Bar::start() would set the
        // address of a SessionBus, so its steps for a portable copy are done by hand here.
        bar.copy.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                      QStringLiteral("unix:path=/nonexistent/bus"));
        writeFile(bar.copy.filePath(QStringLiteral(".portable")), {});
        testsupport::writeDataFiles(bar.copy.path(), kDesktopTreeFile, kDesktopAddressFile);
        bar.window = bar.copy.startBar(QProcess::SeparateChannels);
        QString err;
        // Reading empties the channel, so the pieces are added up in err over the tries; the line
        // may arrive in parts. The window is checked afterwards so that a failure can print this
        // output.
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += QString::fromUtf8(bar.copy.process().readAllStandardError()))
                .contains(QStringLiteral("desktop's search")),
            10000);
        QVERIFY2(!bar.window.isEmpty(), qPrintable(err));
        const QStringList lines =
            err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("desktop's search"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("no session bus")), qPrintable(lines[0]));
    }
    // The installed program's name held by another: KRunner's is still answered.
    SessionBus bus;
    QVERIFY(!bus.address().isEmpty());
    // The test takes the plain name before the side bar starts, so the program's own request for
    // it cannot succeed. The name stays held until the SessionBus drops the connection.
    QDBusConnection holder = bus.connection();
    QVERIFY(holder.registerService(kInstalledName));
    Bar bar;
    QVERIFY(
        bar.start(bus, true, kDesktopTreeFile, kDesktopAddressFile, QProcess::SeparateChannels));
    // Counted by the KRunner prefix, because the plain one would also find the name the test
    // itself holds.
    QTRY_COMPARE_WITH_TIMEOUT(bus.names(kRunnerPrefix).size(), 1, 10000);
    QCOMPARE(
        krunnerMatches(gdbus(bus, bus.names(kRunnerPrefix).first(), kRunner + ".Match", {"bd"}))
            .size(),
        3);
    // The line may still be on its way: the calls above ran beside the bar's output.
    QString err;
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(bar.copy.process().readAllStandardError()))
                                 .contains(QStringLiteral("desktop's search")),
                             10000);
    const QStringList lines =
        err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("desktop's search"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("taken")), qPrintable(lines[0]));
}

// The test needs an event loop for its waits, processes and D-Bus calls but shows no window of its
// own, so it runs without a GUI application object.
QTEST_GUILESS_MAIN(TestRealSearch)
#include "tst_realsearch.moc"
