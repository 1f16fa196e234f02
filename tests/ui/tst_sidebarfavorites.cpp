// The Favorites part on its own: a book, an undo stack and a plain window, and a Chromium
// profile in a home folder of the test's whose bookmarks each test writes as it needs them. The
// category comes from the source linkbar.ini names, waits while something holds on to a node,
// and is in the book before a save.
#include "model/AddressBook.h"
#include "model/Node.h"
#include "model/UndoStack.h"
#include "platform/TextCodec.h"
#include "support/Files.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/SideBarFavorites.h"
#include "ui/SideBarServices.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using linkbar::AddressBook;
using linkbar::UndoStack;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::SideBarFavorites;
using namespace testsupport;

namespace {

// A Chromium Bookmarks file whose bookmark bar holds these links, "name=url" each.
QByteArray chromiumBookmarks(const QStringList& links)
{
    QStringList items;
    for (const QString& link : links) {
        items << QStringLiteral(R"({"type": "url", "name": "%1", "url": "%2"})")
                     .arg(link.section(QLatin1Char('='), 0, 0), link.section(QLatin1Char('='), 1));
    }
    return QStringLiteral(R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bookmarks bar",
                              "children": [%1]}}, "version": 1})")
        .arg(items.join(QStringLiteral(", ")))
        .toUtf8();
}

struct Favorites
{
    QTemporaryDir data;
    QTemporaryDir home;
    QTemporaryDir folder; // the Favorites folder
    ScriptedMessageBoxes boxes;
    linkbar::ui::SideBarServices services;
    AddressBook book;
    UndoStack undo{book};
    QWidget window;
    QLineEdit* editor = nullptr; // stands for an edit in place inside the edit area
    int refreshed = 0;
    int rebuiltLater = 0;
    std::unique_ptr<SideBarFavorites> part;

    // linkbar.ini holds `settings` (none when null); the Favorites folder holds "a.url", the
    // Chromium profile the links given.
    explicit Favorites(const QByteArray& settings, const QStringList& links = {})
    {
        if (!settings.isNull())
            writeFile(data.filePath(QStringLiteral("linkbar.ini")), settings);
        writeFile(folder.filePath(QStringLiteral("a.url")), "[InternetShortcut]\r\n");
        setChromium(links);
        services.dataFolder = data.path();
        services.homeFolder = home.path();
        services.favoritesFolder = folder.path();
        services.messageBoxes = &boxes;
        auto* editArea = new QWidget(&window);
        editor = new QLineEdit(editArea);
        SideBarFavorites::Context context;
        context.services = &services;
        context.book = &book;
        context.undo = &undo;
        context.window = &window;
        context.editArea = editArea;
        context.refresh = [this] {
            ++refreshed;
            part->rebuild();
        };
        context.rebuiltLater = [this] { ++rebuiltLater; };
        part = std::make_unique<SideBarFavorites>(std::move(context));
        part->setParent(nullptr);
    }

    void setChromium(const QStringList& links) const
    {
        const QString profile = home.filePath(QStringLiteral(".config/chromium/Default"));
        QDir().mkpath(profile);
        writeFile(QDir(profile).filePath(QStringLiteral("Bookmarks")), chromiumBookmarks(links));
    }

    // The first category's name and its entries' names.
    QStringList category() const
    {
        QStringList names;
        if (book.categoryCount() == 0)
            return names;
        const linkbar::Node* first = book.category(0);
        names << fromAnsi(first->text());
        for (int i = 0; i < first->childCount(); ++i)
            names << fromAnsi(first->child(i)->text());
        return names;
    }
};

const QByteArray kChromium = "[Favorites]\nSource=chromium\n";

QStringList fromFolder()
{
    return {QStringLiteral("IE收藏夹"), QStringLiteral("a")};
}

QStringList fromChromium()
{
    return {QStringLiteral("IE收藏夹"), QStringLiteral("甲"), QStringLiteral("乙")};
}

const QStringList kLinks = {QStringLiteral("甲=https://a.example/"),
                            QStringLiteral("乙=https://b.example/")};

} // namespace

class TestSideBarFavorites : public QObject
{
    Q_OBJECT

private slots:
    void source_data();
    void source();
    void waitsWhileANodeIsHeld_data();
    void waitsWhileANodeIsHeld();
    void finishedBeforeTheSave();
    void outOfDateReading();
    void sourceMenu();
};

void TestSideBarFavorites::source_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("category");
    QTest::addColumn<bool>("fromTheFolder");

    const QStringList empty{QStringLiteral("IE收藏夹")};
    // clang-format off
    QTest::newRow("no linkbar.ini")   << QByteArray()                            << fromFolder()   << true;
    QTest::newRow("folder")           << QByteArray("[Favorites]\nSource=folder\n") << fromFolder() << true;
    QTest::newRow("chromium")         << kChromium                               << fromChromium() << false;
    QTest::newRow("a missing browser") << QByteArray("[Favorites]\nSource=vivaldi\n") << empty     << false;
    // clang-format on
}

void TestSideBarFavorites::source()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, category);
    QFETCH(bool, fromTheFolder);

    Favorites f(settings, kLinks);
    f.part->rebuild();
    // The folder is read at once; a browser in the background.
    QCOMPARE(f.part->pending(), !fromTheFolder);
    QCOMPARE(f.part->folderList().isEmpty(), !fromTheFolder);
    QTRY_VERIFY(!f.part->pending());
    QCOMPARE(f.category(), category);
    QCOMPARE(f.rebuiltLater, fromTheFolder ? 0 : 1);
}

void TestSideBarFavorites::waitsWhileANodeIsHeld_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("modal dialog") << "dialog";
    QTest::newRow("edit in place") << "edit";
}

// The links read wait while a dialog or an edit holds on to a node, and go in once it has let go.
void TestSideBarFavorites::waitsWhileANodeIsHeld()
{
    QFETCH(QString, holder);

    Favorites f(kChromium, kLinks);
    QDialog dialog;
    if (holder == QLatin1String("dialog")) {
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    } else {
        f.window.show();
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.editor->setFocus();
        QVERIFY(f.editor->hasFocus());
    }
    f.part->rebuild();
    // Held: nothing went in, however long the wait.
    QTest::qWait(600);
    QVERIFY(f.category().isEmpty());
    QVERIFY(f.part->pending());

    dialog.hide();
    f.editor->clearFocus();
    QTRY_COMPARE(f.category(), fromChromium());
    QCOMPARE(f.rebuiltLater, 1);
}

// Closed at once: the save waits for the reading and finds the browser's links in the book.
void TestSideBarFavorites::finishedBeforeTheSave()
{
    Favorites f(kChromium, kLinks);
    f.part->rebuild();
    f.part->finish();
    QVERIFY(!f.part->pending());
    QCOMPARE(f.category(), fromChromium());
}

// A reading overtaken by a rebuild from another source never reaches the book.
void TestSideBarFavorites::outOfDateReading()
{
    Favorites f(kChromium, kLinks);
    f.part->rebuild();
    writeFile(f.data.filePath(QStringLiteral("linkbar.ini")), "[Favorites]\nSource=folder\n");
    f.part->rebuild();
    QCOMPARE(f.category(), fromFolder());
    QTest::qWait(300);
    f.part->finish();
    QCOMPARE(f.category(), fromFolder());
    QCOMPARE(f.rebuiltLater, 0);
}

// The submenu lists the folder and the profiles found, checks the source in use, and a choice
// is written into linkbar.ini and applied as F5 applies it.
void TestSideBarFavorites::sourceMenu()
{
    Favorites f(QByteArray(), kLinks);
    emit f.part->sourceMenu()->aboutToShow();
    QList<QAction*> items = f.part->sourceMenu()->actions();
    QStringList captions;
    for (const QAction* item : std::as_const(items))
        captions << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(captions,
             (QStringList{QStringLiteral("收藏夹文件夹 *"), QStringLiteral("Chromium - Default")}));

    items[1]->trigger();
    QCOMPARE(readFile(f.data.filePath(QStringLiteral("linkbar.ini"))),
             QByteArray("[Favorites]\nSource=chromium\n"));
    QCOMPARE(f.refreshed, 1);
    QTRY_COMPARE(f.category(), fromChromium());
}

QTEST_MAIN(TestSideBarFavorites)
#include "tst_sidebarfavorites.moc"
