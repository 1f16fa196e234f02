/*
 * Builds small folder trees in a temporary folder, turns them into the category "IE收藏夹" of an
 * address book, and compares the result with text. Two steps are under test:
 * CollectFavoritesFolders lists the folders, then RebuildFavoritesCategory takes that list,
 * gathers the files and puts the new category at the front of the book. The helpers write fixtures
 * and starting books as short strings and print the book back the same way, once as a tree and
 * once as its address list. The tree and the address list must stay in step, the category's own
 * line coming first and its entries' addresses after it.
 */
#include "favorites/FavoritesCategory.h"
#include "favorites/FolderTree.h"
#include "platform/TextCodec.h"
#include "platform/linux/OpenTarget.h"
#include "support/FixtureBook.h"

#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace linkbar;
using namespace linkbar::favorites;
using testsupport::require;

namespace {

// A fixture that cannot be made ends the test program.
void check(bool made, const QString& item)
{
    // qFatal aborts the whole program rather than one test: these helpers run outside the test
    // functions proper, where a failed QVERIFY would only leave the helper and let the test go on
    // with half a fixture.
    if (!made)
        qFatal("cannot make the fixture item %s", qPrintable(item));
}

// Makes one item below `root` from a short description:
//   "a/b.url"      a file (with the folders above it)
//   "a/"           a folder
//   "ro.url!"      a read-only file
//   "p.url|"       a named pipe
//   "l -> target"  a symbolic link to target
void makeItem(const QString& root, const QString& item)
{
    const QDir dir(root);
    // Links are looked for before the endings are read, because a target may itself end in a
    // slash: "Root -> /" must become a link, not a folder.
    const qsizetype arrow = item.indexOf(QLatin1String(" -> "));
    if (arrow >= 0) {
        const QString link = dir.filePath(item.left(arrow));
        check(QDir().mkpath(QFileInfo(link).path()), item);
        // The target is stored as written, without being checked or made absolute. A relative one
        // therefore counts from the link's own folder, and one that leads nowhere still gives a
        // link, as the dangling row needs.
        check(QFile::link(item.mid(arrow + 4), link), item);
        return;
    }
    if (item.endsWith(QLatin1Char('/'))) {
        check(dir.mkpath(item), item);
        return;
    }
    // A last "!" or "|" is a mark and not part of the name, so "ro.url!" makes ro.url. A fixture
    // file whose real name ends in one of these cannot be described this way.
    const bool marked = item.endsWith(QLatin1Char('!')) || item.endsWith(QLatin1Char('|'));
    const QString path = dir.filePath(marked ? item.chopped(1) : item);
    check(QDir().mkpath(QFileInfo(path).path()), item);
    if (item.endsWith(QLatin1Char('|'))) {
        check(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, item);
        return;
    }
    QFile file(path);
    check(file.open(QIODevice::WriteOnly), item);
    file.close();
    // Write permission goes only after the file has been created and closed; the owner may still
    // read it.
    if (item.endsWith(QLatin1Char('!')))
        check(file.setPermissions(QFileDevice::ReadOwner), item);
}

void makeItems(const QString& root, const QStringList& specs)
{
    // The root is made even when the list of items is empty, and before links that may point back
    // at it.
    check(QDir().mkpath(root), root);
    for (const QString& item : specs)
        makeItem(root, item);
}

// The tree as "A(a1,a2),B(b1)" in readable text.
QString shape(const AddressBook& b)
{
    QString out;
    for (int i = 0; i < b.categoryCount(); ++i) {
        const Node* c = b.category(i);
        out += (i ? "," : "") + platform::fromAnsi(c->text());
        // The bracket is opened by the first child and closed only if there was one, so a category
        // without entries prints as its bare name: X with a, then an empty Y, gives "X(a),Y".
        for (int j = 0; j < c->childCount(); ++j)
            out += (j ? "," : "(") + platform::fromAnsi(c->child(j)->text());
        if (c->childCount() > 0)
            out += ')';
    }
    return out;
}

// The address list joined by "|", with the Favorites folder written as "$".
QString lines(const AddressBook& b, const QString& root)
{
    QStringList out;
    for (const QByteArray& line : b.lines())
        out << platform::fromAnsi(line).replace(root, QStringLiteral("$"));
    return out.join('|');
}

// Fills `b` from a shape like "A(a1,a2),B(b1)"; an entry's address is "http://" and its name.
// Without `withLines` only the tree is filled, as when the address file was missing.
void fill(AddressBook& b, const QString& text, bool withLines = true)
{
    // A name is a run without commas or brackets, then optionally a bracketed list. In "X(a),Y"
    // the first match gives X and "a", the comma between is passed over, and the second gives Y
    // with nothing captured, which splits into no entries. Empty text has no match and leaves the
    // book empty.
    static const QRegularExpression category(QStringLiteral("([^,()]+)(?:\\(([^)]*)\\))?"));
    auto it = category.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QByteArray name = platform::toAnsi(m.captured(1));
        // AddCategory and AddEntry fill the tree and the address list together; appendNode touches
        // the tree alone, which is how the two get out of step on purpose.
        Node* c = withLines ? require(b.AddCategory(name)) : b.appendNode(nullptr, name);
        const QStringList entries = m.captured(2).split(',', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            const QByteArray e = platform::toAnsi(entry);
            if (withLines)
                require(b.AddEntry(c, e, "http://" + e));
            else
                b.appendNode(c, e);
        }
    }
}

// Runs both steps without cap arguments. Tests that set caps, look at the folder list or change
// the disk between the steps call the two functions themselves.
void refresh(AddressBook& b, const QString& favorites)
{
    RebuildFavoritesCategory(b, CollectFavoritesFolders(favorites));
}

// A name of raw bytes, beside what Qt can name.
QByteArray rawPath(const QString& folder, const QByteArray& name)
{
    // The name is joined as bytes, since a trip through QString would not keep bytes that are not
    // valid UTF-8.
    return QFile::encodeName(folder) + '/' + name;
}

} // namespace

// Qt Test finds the tests through the private slots: init runs before each test and again before
// each of its data rows, and a slot ending in _data supplies the rows for the slot of the same
// name without that ending. No row sees the files of another.
class TestFavorites : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void gatheringOrder_data();
    void gatheringOrder();
    void folderWalk();
    void whatIsImported_data();
    void whatIsImported();
    void entryName_data();
    void entryName();
    void pathsBeyondGbk();
    void replacesLastFavoritesCategory_data();
    void replacesLastFavoritesCategory();
    void missingOrEmptyFolder_data();
    void missingOrEmptyFolder();
    void linksBackUpTheTree();
    void lineBreaksInNames();
    void unreadableItemsAreSkipped();
    void twoRefreshesAgree_data();
    void twoRefreshesAgree();
    void caps();
    void favoritesFolderThatIsALink();

private:
    // Owns the folder on disk: replacing or destroying the object removes the folder and its
    // contents.
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_root; // the Favorites folder, not yet made
};

// A failure here makes Qt Test skip the test function it was run for. Only the path of the
// Favorites folder is set, so that a test can leave it missing or make it a link.
void TestFavorites::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_root = m_temp->filePath(QStringLiteral("Favorites"));
}

void TestFavorites::gatheringOrder_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("expectedLines");

    // The book lists entries in the reverse of the order they were gathered: a, b, then Links/c
    // are gathered, and c, b, a are shown. The other rows' expected text has to be read backwards
    // in the same way.
    QTest::newRow("a, b and Links/c")
        << QStringList{"a.url", "b.url", "Links/c.url"} << "IE收藏夹(c,b,a)"
        << "IE收藏夹|$/Links/c.url|$/b.url|$/a.url";
    // z is gathered first although a sorts before it, because the folder's own files come before
    // those below it; reversed, that shows as a, z.
    QTest::newRow("folder's own files before its sub-folders'")
        << QStringList{"Links/a.url", "z.url"} << "IE收藏夹(a,z)"
        << "IE收藏夹|$/Links/a.url|$/z.url";
    QTest::newRow("sorted without regard to case")
        << QStringList{"b.url", "C.url", "a.url"} << "IE收藏夹(C,b,a)"
        << "IE收藏夹|$/C.url|$/b.url|$/a.url";
    // Names that differ only in case still need a fixed order. X is gathered before x, so the
    // reversed list shows x first. The row needs a file system that tells the two names apart.
    QTest::newRow("same letters: capitals first")
        << QStringList{"x.url", "X.url"} << "IE收藏夹(x,X)"
        << "IE收藏夹|$/x.url|$/X.url";
    // Sub-folders leave no trace in the tree; they survive only in the addresses.
    QTest::newRow("flat across levels")
        << QStringList{"A/B/C/deep.url", "A/mid.url"} << "IE收藏夹(deep,mid)"
        << "IE收藏夹|$/A/B/C/deep.url|$/A/mid.url";
}

void TestFavorites::gatheringOrder()
{
    QFETCH(QStringList, items);
    makeItems(m_root, items);
    AddressBook b;
    refresh(b, m_root);
    QFETCH(QString, expectedShape);
    QFETCH(QString, expectedLines);
    // Both views are compared, as a tree in the right order could still have its addresses
    // attached to the wrong entries.
    QCOMPARE(shape(b), expectedShape);
    QCOMPARE(lines(b, m_root), expectedLines);
}

// The order among siblings depends on the file system, so the test cannot hold one fixed list. It
// checks the set of folders first, then that parents come before their children, then the order of
// siblings against the disk.
void TestFavorites::folderWalk()
{
    // Enough siblings that the file system's order is unlikely to be the sorted one.
    makeItems(m_root, {"b/", "a/x/", "a/y/q/", "d/", "c/", "Links/inner/deep/", "Zeta/", "Old/",
                       ".git/objects/", "..more/", "a/.hidden/"});
    const QString sep = QStringLiteral("/");
    const QString root = m_root + sep;

    // The marker shows that the walk appends to the list it is given instead of clearing it, and
    // comparing addresses shows that it returns that same list. The marker is then taken off, so
    // that what follows sees only the walk's folders.
    QStringList folders{QStringLiteral("kept")};
    QCOMPARE(&ListFolderTree(m_root, folders), &folders);
    QCOMPARE(folders.takeFirst(), QStringLiteral("kept"));

    // The empty string stands for the root itself. The dot folders made above, .git, ..more and
    // a/.hidden, are missing here because the walk must leave them out with all they hold.
    QStringList expected;
    for (const char* f : {"", "a/", "a/x/", "a/y/", "a/y/q/", "b/", "c/", "d/", "Links/",
                          "Links/inner/", "Links/inner/deep/", "Zeta/", "Old/"})
        expected << root + QLatin1String(f);
    // A copy is sorted, because the checks below need the walk's own order.
    QStringList sorted = folders;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected);
    QCOMPARE(folders.first(), root);

    // Starts at 1, since the root's parent lies outside the walk. Searching back from position -2
    // steps over the closing slash, so the parent of "a/y/q/" is "a/y/". That slash also stops
    // "a/" from matching a folder that merely begins with a.
    for (qsizetype i = 1; i < folders.size(); ++i) {
        // Pre-order: a folder's parent is the folder before it or one of that folder's parents.
        const QString parent = folders[i].left(folders[i].lastIndexOf(sep, -2) + 1);
        QVERIFY2(folders[i - 1].startsWith(parent), qPrintable(folders[i]));
    }
    for (const QString& folder : std::as_const(folders)) {
        // Each folder's sub-folders in the order the file system lists them.
        QStringList inWalk, onDisk;
        for (const QString& f : std::as_const(folders)) {
            // Picks direct sub-folders only: the first slash after the prefix must be the path's
            // last character. Under "a/", the path "a/y/" passes and gives "y", while "a/y/q/" has
            // an earlier slash and is left to its own parent's turn.
            if (f.startsWith(folder) && f != folder &&
                f.indexOf(sep, folder.size()) == f.size() - 1)
                inWalk << f.mid(folder.size()).chopped(1);
        }
        // Unsorted is essential, as QDir sorts by name by default and the comparison would then
        // fail wherever the file system lists in another order.
        const auto names =
            QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& n : names) {
            if (!n.startsWith('.'))
                onDisk << n;
        }
        QCOMPARE(inWalk, onDisk);
    }

    // A trailing separator on the folder given is not doubled.
    QStringList again;
    // Here root ends in a slash while m_root, used for the first walk, does not; both must give
    // the same paths in the same order.
    QCOMPARE(ListFolderTree(root, again), folders);
}

void TestFavorites::whatIsImported_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("expectedShape");

    QTest::newRow("hidden file") << QStringList{".hidden.url", "a.url"} << "IE收藏夹(a)";
    QTest::newRow("read-only file") << QStringList{"ro.url!"} << "IE收藏夹(ro)";
    // The link becomes an entry under its own name, not its target's. l is gathered before t,
    // hence "t,l".
    QTest::newRow("link to a file") << QStringList{"t.url", "l.url -> t.url"} << "IE收藏夹(t,l)";
    // An expected shape without brackets means that the category is still made, but has no
    // entries.
    QTest::newRow("dangling link") << QStringList{"gone.url -> nowhere.url"} << "IE收藏夹";
    QTest::newRow("named pipe") << QStringList{"pipe.url|"} << "IE收藏夹";
    QTest::newRow("folder with a file's name") << QStringList{"dir.url/"} << "IE收藏夹";
    // The last four bytes are cut off whether or not they are an extension, so README keeps only
    // "RE".
    QTest::newRow("file without a dot in its name") << QStringList{"README"} << "IE收藏夹(RE)";
    QTest::newRow("dot folder and all below it")
        << QStringList{".cache/a.url", ".cache/sub/b.url", "..more/c.url"} << "IE收藏夹";
    QTest::newRow("folder like a hidden one") << QStringList{"Old/a.url"} << "IE收藏夹(a)";
    // The walk stays inside the Favorites folder.
    QTest::newRow("link to a folder elsewhere")
        << QStringList{"../elsewhere/e.url", "Out -> ../elsewhere"} << "IE收藏夹";
    // A folder beside it whose name begins with the Favorites folder's name is not inside it.
    QTest::newRow("link to a folder named like the Favorites folder, longer")
        << QStringList{"../Favorites-old/o.url", "ToOld -> ../Favorites-old"} << "IE收藏夹";
    // Both links resolve to the Favorites folder, one from beside it and one from Sub. Following
    // them as new folders would list f again, or never end.
    QTest::newRow("link to the Favorites folder itself: its files once")
        << QStringList{"f.url", "Self -> ../Favorites", "Sub/up -> .."} << "IE收藏夹(f)";
    QTest::newRow("link to the root of the file system") << QStringList{"Root -> /"} << "IE收藏夹";
    // From Sub, "../.." is the folder that holds Favorites, where beside.url lies in wait to show
    // up if the link is followed.
    QTest::newRow("link up out of the folder")
        << QStringList{"../beside.url", "Sub/out -> ../.."} << "IE收藏夹";
    // In can be reached by its own path and through Sub/again. Which comes first is up to the file
    // system, so this test compares names only and not addresses.
    QTest::newRow("link to a folder inside")
        << QStringList{"In/i.url", "Sub/again -> ../In"} << "IE收藏夹(i)";
}

void TestFavorites::whatIsImported()
{
    QFETCH(QStringList, items);
    makeItems(m_root, items);
    AddressBook b;
    refresh(b, m_root);
    QFETCH(QString, expectedShape);
    QCOMPARE(shape(b), expectedShape);
}

// The name is the file name in GBK without its last four bytes, and is empty when there are four
// or fewer. A Chinese character takes two bytes: "三个字" is six and keeps the two of "三", "中.u" is
// exactly four and keeps none, and "a中.u" is five and keeps "a".
void TestFavorites::entryName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    // clang-format off
    //                                           file           name
    QTest::newRow("shortcut")                 << "news.url"  << "news";
    QTest::newRow("longer extension")         << "page.html" << "page.";
    QTest::newRow("five bytes")               << "abcde"     << "a";
    QTest::newRow("four bytes")               << "abcd"      << QString();
    QTest::newRow("three bytes")              << "abc"       << QString();
    QTest::newRow("Chinese shortcut")         << "新闻.url"  << "新闻";
    QTest::newRow("three Chinese characters") << "三个字"    << "三";
    QTest::newRow("Chinese, four bytes")      << "中.u"      << QString();
    QTest::newRow("mixed")                    << "a中.u"     << "a";
    QTest::newRow("blank inside kept")        << "a b.url"   << "a b";
    // Kept in the name; the tree file writer leaves them out.
    QTest::newRow("leading blanks kept")      << "  x.url"   << "  x";
    QTest::newRow("leading tab kept")         << "\tx.url"   << "\tx";
    // clang-format on
}

void TestFavorites::entryName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    makeItems(m_root, {file});
    AddressBook b;
    refresh(b, m_root);
    // Even a file whose name comes out empty must give an entry. A failed comparison leaves the
    // test here, before child(0) is asked for.
    QCOMPARE(b.category(0)->childCount(), 1);
    QCOMPARE(b.category(0)->child(0)->text(), platform::toAnsi(name));
    QCOMPARE(b.lines().at(1), platform::toAnsi(m_root + '/' + file));
}

// Files whose paths GBK cannot hold: each entry's address is its own file's file:// URL, plain
// ASCII, and the opener reaches that file with it. Paths GBK holds stay paths.
void TestFavorites::pathsBeyondGbk()
{
    // Three paths hold a character outside GBK. The third also has a blank, "%", "#" and "?",
    // which mean something in a URL and must be escaped to reach the file again; the last path
    // fits GBK.
    const QList<QPair<QString, QByteArray>> files{
        {QString::fromUcs4(U"\U0001F600a.url"), "http://one.example/"},
        {QString::fromUcs4(U"\U0001F603a.url"), "http://two.example/"},
        {QString::fromUcs4(U"Sub \U0001F600/100% #1?.url"), "http://three.example/"},
        {QStringLiteral("中文.url"), "http://four.example/"}};
    for (const auto& [name, url] : files) {
        makeItem(m_root, name);
        QFile file(QDir(m_root).filePath(name));
        // makeItem has left an empty file with its folders; it is opened again to give each
        // shortcut a different URL, which later tells which file was reached.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[InternetShortcut]\r\nURL=" + url + "\r\n");
    }
    AddressBook b;
    refresh(b, m_root);
    // The character GBK cannot hold turns into "?", so two entries share the name "?a" and only
    // their addresses tell them apart.
    QCOMPARE(shape(b), QStringLiteral("IE收藏夹(100% #1?,?a,?a,中文)"));
    // In the order of the book: U+1F600 is gathered before U+1F603, so the reversed list has the
    // second file's URL ahead of the first's.
    const QStringList opened{"http://three.example/", "http://two.example/", "http://one.example/",
                             "http://four.example/"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray address = b.lines().at(size_t(i) + 1);
        if (i == 3) {
            QCOMPARE(address, platform::toAnsi(m_root + QStringLiteral("/中文.url")));
        } else {
            QVERIFY2(address.startsWith("file:///"), address.constData());
            // The bounds admit 0x21 to 0x7e, which shuts out blanks, control characters and the
            // high bytes of GBK text.
            for (const char c : address)
                QVERIFY2(uchar(c) > 0x20 && uchar(c) < 0x7f, address.constData());
        }
        QCOMPARE(platform::openTarget(address), opened[i]);
    }
}

void TestFavorites::replacesLastFavoritesCategory_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("expectedLines");

    QTest::newRow("empty book") << "" << true << "IE收藏夹(f)"
                                << "IE收藏夹|$/f.url";
    // The new category goes to the front, ahead of what the user had, and not to the end.
    QTest::newRow("no Favorites yet") << "X(a)" << true << "IE收藏夹(f),X(a)"
                                      << "IE收藏夹|$/f.url|X|http://a";
    QTest::newRow("old Favorites replaced")
        << "X(a),IE收藏夹(old1,old2),Y" << true << "IE收藏夹(f),X(a),Y"
        << "IE收藏夹|$/f.url|X|http://a|Y";
    // Of two categories with this name the later is removed with its entries; the earlier one
    // stays and moves to second place behind the new one.
    QTest::newRow("only the later of two")
        << "IE收藏夹(one),X(a),IE收藏夹(two)" << true << "IE收藏夹(f),IE收藏夹(one),X(a)"
        << "IE收藏夹|$/f.url|IE收藏夹|http://one|X|http://a";
    // An entry of that name is the user's: it stays, wherever it stands.
    QTest::newRow("an entry of that name comes last")
        << "IE收藏夹(old),X(a,IE收藏夹,b)" << true << "IE收藏夹(f),X(a,IE收藏夹,b)"
        << "IE收藏夹|$/f.url|X|http://a|http://IE收藏夹|http://b";
    QTest::newRow("an entry of that name, no category")
        << "X(IE收藏夹)" << true << "IE收藏夹(f),X(IE收藏夹)"
        << "IE收藏夹|$/f.url|X|http://IE收藏夹";
    // An entry of that name is removed here only because its whole category goes.
    QTest::newRow("an entry of that name inside the category")
        << "IE收藏夹(old,IE收藏夹),X(a)" << true << "IE收藏夹(f),X(a)"
        << "IE收藏夹|$/f.url|X|http://a";
    // The address file was missing at start-up: the tree has no lines at all.
    QTest::newRow("no address list") << "IE收藏夹(old),X(a)" << false << "IE收藏夹(f),X(a)"
                                     << "IE收藏夹|$/f.url";
}

void TestFavorites::replacesLastFavoritesCategory()
{
    QFETCH(QString, book);
    QFETCH(bool, withLines);
    makeItems(m_root, {"f.url"});
    AddressBook b;
    fill(b, book, withLines);
    refresh(b, m_root);
    QFETCH(QString, expectedShape);
    QFETCH(QString, expectedLines);
    QCOMPARE(shape(b), expectedShape);
    QCOMPARE(lines(b, m_root), expectedLines);
    // The rebuilt nodes must carry their image indexes too: 0 for the category, 1 for an entry and
    // 2 for an entry while selected.
    QCOMPARE(b.category(0)->imageIndex(), 0);
    QCOMPARE(b.category(0)->child(0)->imageIndex(), 1);
    QCOMPARE(b.category(0)->child(0)->selectedImageIndex(), 2);
}

// "listed" says whether the first step returns the folder itself. It does so for a folder that
// does not exist, because the root is not checked; only an empty path gives an empty list.
void TestFavorites::missingOrEmptyFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("listed");

    QTest::newRow("no folder named") << QString() << false;
    QTest::newRow("missing folder") << "missing" << true;
    QTest::newRow("empty folder") << "Favorites" << true;
}

void TestFavorites::missingOrEmptyFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, listed);
    // Makes the folder for the "empty folder" row; nothing makes the one called "missing".
    QVERIFY(QDir().mkpath(m_root));
    const QString path = folder.isEmpty() ? QString() : m_temp->filePath(folder);
    const QStringList folders = CollectFavoritesFolders(path);
    QCOMPARE(folders, listed ? QStringList{path + '/'} : QStringList());
    AddressBook b;
    fill(b, "X(a)");
    RebuildFavoritesCategory(b, folders);
    // With nothing to import, the category is still put in front and the rest of the book is kept.
    QCOMPARE(shape(b), QStringLiteral("IE收藏夹,X(a)"));
    QCOMPARE(lines(b, m_root), QStringLiteral("IE收藏夹|X|http://a"));
}

void TestFavorites::linksBackUpTheTree()
{
    // The links lead to the root (up, self), to a sibling (Twin) and from Deep back to the folder
    // above it (loop). A walk that did not remember where it had been would go round without end.
    makeItems(m_root, {"a.url", "Sub/b.url", "Sub/up -> ..", "self -> .", "Twin -> Sub",
                       "Sub/Deep/loop -> ../../Sub"});
    const QStringList folders = CollectFavoritesFolders(m_root);
    QCOMPARE(folders.size(), 3); // the folder, Sub or Twin (whichever comes first), Deep
    QCOMPARE(folders.first(), m_root + '/');
    QVERIFY(folders.last().endsWith(QLatin1String("/Deep/")));
    AddressBook b;
    RebuildFavoritesCategory(b, folders);
    // b appears once, whether its folder was entered as Sub or as Twin.
    QCOMPARE(shape(b), QStringLiteral("IE收藏夹(b,a)"));
}

void TestFavorites::lineBreaksInNames()
{
    // Both kinds of line break are tried in file names. x.url has none itself, but its path runs
    // through a folder that does, and that is enough to leave it out.
    makeItems(m_root, {"ok.url", "two\nlines.url", "car\rriage.url", "Line\nBreak/x.url"});
    AddressBook b;
    refresh(b, m_root);
    QCOMPARE(shape(b), QStringLiteral("IE收藏夹(ok)"));
    QCOMPARE(lines(b, m_root), QStringLiteral("IE收藏夹|$/ok.url"));
}

void TestFavorites::unreadableItemsAreSkipped()
{
    makeItems(m_root, {"ok.url", "Gone/g.url"});
    // Names that are not UTF-8 cannot be named again from their text.
    const QByteArray badFile = rawPath(m_root, "\xff\xfe.url");
    // 0xC3 opens a two-byte UTF-8 sequence and "(" cannot complete it, so the name is not valid
    // text. The folder holds a file with an ordinary name, to show that nothing below it gets in
    // either.
    const QByteArray badFolder = rawPath(m_root, "\xc3(");
    const QByteArray inBadFolder = badFolder + "/in.url";
    // The system calls take the bytes as they are, where QFile would need the name as a QString
    // first.
    const int fd = ::open(badFile.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(::mkdir(badFolder.constData(), 0700), 0);
    const int fd2 = ::open(inBadFolder.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd2 >= 0);
    ::close(fd2);

    // Taken while Gone still exists, so the list handed to the rebuild names a folder that is no
    // longer there.
    const QStringList folders = CollectFavoritesFolders(m_root);
    // A folder that vanishes between the two steps gives nothing.
    QVERIFY(QDir(m_root + "/Gone").removeRecursively());
    AddressBook b;
    RebuildFavoritesCategory(b, folders);
    QCOMPARE(shape(b), QStringLiteral("IE收藏夹(ok)"));

    ::unlink(inBadFolder.constData());
    ::rmdir(badFolder.constData());
    ::unlink(badFile.constData());
}

void TestFavorites::twoRefreshesAgree_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("expectedShape");

    QTest::newRow("files and a folder")
        << QStringList{"a.url", "b.url", "Links/c.url"} << "X(a),Y(b)"
        << "IE收藏夹(c,b,a),X(a),Y(b)";
    // The second refresh replaces the category, not its entry of the same name.
    QTest::newRow("a file named like the category")
        << QStringList{"IE收藏夹.url", "a.url"} << "X(a),Y(IE收藏夹)"
        << "IE收藏夹(IE收藏夹,a),X(a),Y(IE收藏夹)";
}

void TestFavorites::twoRefreshesAgree()
{
    QFETCH(QStringList, items);
    QFETCH(QString, book);
    QFETCH(QString, expectedShape);
    makeItems(m_root, items);
    AddressBook b;
    fill(b, book);
    refresh(b, m_root);
    QCOMPARE(shape(b), expectedShape);
    const QString firstLines = lines(b, m_root);
    refresh(b, m_root);
    QCOMPARE(shape(b), expectedShape);
    QCOMPARE(lines(b, m_root), firstLines);
    // One line per node, categories included: the first row ends with 3 categories and 5 entries,
    // so 8 of each. A second refresh that left old lines behind would break this even if the tree
    // looked right.
    QCOMPARE(b.lines().size(), size_t(b.nodeCount()));
}

void TestFavorites::caps()
{
    // Four folders of three files each: the walk stops at the folder cap, the rebuild at the
    // file cap.
    makeItems(m_root, {"a.url", "b.url", "c.url", "A/a.url", "A/b.url", "A/c.url", "B/a.url",
                       "B/b.url", "B/c.url", "A/C/a.url", "A/C/b.url", "A/C/c.url"});
    // A cap equal to the number of folders cuts nothing off. The root counts towards it, so a cap
    // of 2 leaves the root and one sub-folder, whichever the file system lists first.
    QCOMPARE(CollectFavoritesFolders(m_root, 4).size(), 4);
    const QStringList some = CollectFavoritesFolders(m_root, 2);
    QCOMPARE(some.size(), 2);
    QCOMPARE(some.first(), m_root + '/');

    const QStringList all = CollectFavoritesFolders(m_root);
    AddressBook b;
    RebuildFavoritesCategory(b, all, 5);
    QCOMPARE(b.category(0)->childCount(), 5);
    // The cap of 5 counts files and not the category, whose own line makes six.
    QCOMPARE(b.lines().size(), size_t(6));
    // The first files gathered are the ones taken: the Favorites folder's own come first.
    QCOMPARE(lines(b, m_root).section('|', -3), QStringLiteral("$/c.url|$/b.url|$/a.url"));

    // The bytes of names and paths are capped as well: room for two of the first folder's.
    const qsizetype each = 1 + platform::toAnsi(m_root + QStringLiteral("/a.url")).size();
    // An entry costs the bytes of its name and of its path, here 1 for "a" plus the path; b and c
    // cost the same. Twice that lets in exactly two, and one byte less only one. The file cap of
    // 100 is set high enough not to interfere.
    RebuildFavoritesCategory(b, all, 100, 2 * each);
    QCOMPARE(b.category(0)->childCount(), 2);
    RebuildFavoritesCategory(b, all, 100, 2 * each - 1);
    QCOMPARE(b.category(0)->childCount(), 1);
}

void TestFavorites::favoritesFolderThatIsALink()
{
    // The Favorites folder may itself be a link; links inside it to its own folders are followed.
    makeItems(m_temp->filePath("Real"), {"r.url", "Sub/s.url"});
    // Again resolves to a path under Real, not under Favorites, so whether it lies inside can only
    // be judged after the Favorites link itself is resolved. Sub is then reached twice, yet s is
    // listed once.
    makeItems(m_temp->path(), {"Favorites -> Real", "Real/Again -> ../Real/Sub"});
    AddressBook b;
    refresh(b, m_root);
    QCOMPARE(shape(b), QStringLiteral("IE收藏夹(s,r)"));
}

// Runs the tests without an application object, so code under test here must not need one or an
// event loop. The moc output is included because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_APPLESS_MAIN(TestFavorites)
#include "tst_favorites.moc"
