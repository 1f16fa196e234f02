// The side bar's browser commands: the "收藏夹来源" submenu, which writes linkbar.ini and rebuilds
// "IE收藏夹" at once, and "从浏览器导入…". The browsers live in a home folder made here.
#include "browsers/BrowserImport.h"
#include "model/Node.h"
#include "model/UndoStack.h"
#include "platform/TextCodec.h"
#include "support/BrowserFixtures.h"
#include "support/Files.h"
#include "support/ModalDriver.h"
#include "support/SideBarFixture.h"
#include "ui/BrowserImportDialog.h"
#include "ui/SideBarImports.h"
#include "ui/SideBarServices.h"
#include "ui/Unit1.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace linkbar;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using namespace testsupport;

namespace {

// A home folder holding a Firefox and a Chromium profile.
void makeBrowsers(const QTemporaryDir& home)
{
    makeFirefoxProfile(home.filePath(QStringLiteral(".mozilla/firefox/p")));
    writeFile(home.filePath(QStringLiteral(".mozilla/firefox/profiles.ini")),
              profilesIni({QStringLiteral("默认=p")}, QString()));
    makeChromiumProfile(home.filePath(QStringLiteral(".config/chromium/Default")));
}

// The side bar on a book of its own, with a home folder holding a Firefox and a Chromium profile.
SideBarOptions browserHome(const QTemporaryDir& home, const QByteArray& settings)
{
    makeBrowsers(home);
    SideBarOptions options =
        SideBarOptions()
            .dataFiles(toAnsi(QStringLiteral("我的\r\n\t旧\r\n")),
                       toAnsi(QStringLiteral("我的\r\nhttps://github.com/\r\n")))
            .favorite(QStringLiteral("a.url"))
            .noDialogs()
            .homeFolder(home.path());
    if (!settings.isNull())
        options.otherFile(QStringLiteral("linkbar.ini"), settings);
    return options;
}

struct Bar
{
    QTemporaryDir home;
    SideBarFixture fixture;
    QTemporaryDir& data = fixture.program;
    ScriptedMessageBoxes& boxes = fixture.boxes;
    std::unique_ptr<ui::Tlinkbarfrm>& bar = fixture.bar;

    // `settings`: the content of linkbar.ini at the start, or none.
    explicit Bar(const QByteArray& settings = QByteArray()) : fixture(browserHome(home, settings))
    {
    }

    // The Favorites category's entries.
    QStringList favoriteNames() const
    {
        QStringList names;
        const Node* category = bar->book().category(0);
        for (int i = 0; i < category->childCount(); ++i)
            names << fromAnsi(category->child(i)->text());
        return names;
    }

    QList<QAction*> sourceItems() const
    {
        emit bar->favoritesSourceMenu()->aboutToShow();
        return bar->favoritesSourceMenu()->actions();
    }
};

// Reads a profile once it is let go, or stops when the reading is dropped first. Its thread never
// waits longer than a few seconds, so that a dialog that waits for it cannot hang the test.
struct SlowReader
{
    std::atomic<bool> letGo{false};
    std::atomic<int> started{0};
    std::atomic<int> read{0};
    std::atomic<bool> stopped{false}; // by the reading's drop

    browsers::BackgroundProfiles::Reader reader()
    {
        return [this](const browsers::BrowserProfile& profile, browsers::BrowserImport::Source& out,
                      const std::atomic<bool>* cancelled) {
            ++started;
            const bool free = waitFor([this, cancelled] {
                return letGo.load() || (cancelled != nullptr && cancelled->load());
            });
            if (!free || !letGo.load()) {
                stopped = cancelled != nullptr && cancelled->load();
                return Status::failure(QStringLiteral("stopped"));
            }
            const Status status = browsers::BrowserImport::read(profile, out);
            ++read;
            return status;
        };
    }

    // Waits on this thread, taking no events, until `ready` holds (or gives up after a while).
    static bool waitFor(const std::function<bool()>& ready)
    {
        for (int i = 0; i < 5000; ++i) {
            if (ready())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ready();
    }
};

// The import command's part on its own, on an empty book, with the home folder's two profiles
// read by a slow reader.
struct ImportPart
{
    QTemporaryDir home;
    ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    AddressBook book;
    UndoStack undo{book};
    QWidget window;
    SlowReader slow;
    std::unique_ptr<ui::SideBarImports> part;

    ImportPart()
    {
        makeBrowsers(home);
        services.homeFolder = home.path();
        services.messageBoxes = &boxes;
        ui::SideBarImports::Context context;
        context.services = &services;
        context.book = &book;
        context.undo = &undo;
        context.window = &window;
        context.showNode = [](Node*) {};
        context.readProfile = slow.reader();
        part = std::make_unique<ui::SideBarImports>(std::move(context));
        part->setParent(nullptr);
        window.show();
    }
};

} // namespace

class TestBrowserMenu : public QObject
{
    Q_OBJECT

private slots:
    void sourceMenu();
    void outOfDateReading();
    void closeWhileReading_data();
    void closeWhileReading();
    void importDialog();
    void importDialogWhileReading_data();
    void importDialogWhileReading();
    void requestedImport_data();
    void requestedImport();
    void requestedImportSavedAtClose();
};

void TestBrowserMenu::sourceMenu()
{
    Bar b;
    QCOMPARE(b.favoriteNames(), QStringList{QStringLiteral("a")});
    QList<QAction*> items = b.sourceItems();
    QStringList captions;
    for (const QAction* item : std::as_const(items))
        captions << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(captions,
             (QStringList{QStringLiteral("收藏夹文件夹 *"), QStringLiteral("Firefox - 默认"),
                          QStringLiteral("Chromium - Default")}));

    // Firefox: written at once, applied as soon as it is read.
    items[1]->trigger();
    QCOMPARE(readFile(b.data.filePath(QStringLiteral("linkbar.ini"))),
             QByteArray("[Favorites]\nSource=firefox\n"));
    QTRY_COMPARE(b.favoriteNames(),
                 (QStringList{QStringLiteral("Qt 文档"), QStringLiteral("书签菜单/开发/GitHub"),
                              QStringLiteral("example.org/deep"), QStringLiteral("新浪"),
                              QStringLiteral("书签工具栏/GitHub"), QStringLiteral("手机")}));
    items = b.sourceItems();
    QVERIFY(items[1]->isChecked());
    QVERIFY(!items[0]->isChecked());

    // Back to the folder: the category is as it always was.
    items[0]->trigger();
    QCOMPARE(b.favoriteNames(), QStringList{QStringLiteral("a")});
    QCOMPARE(readFile(b.data.filePath(QStringLiteral("linkbar.ini"))),
             QByteArray("[Favorites]\nSource=folder\n"));
}

void TestBrowserMenu::outOfDateReading()
{
    // Firefox is read in the background; back to the folder before its links arrive, they must
    // not replace the folder's category, even when the reading has already ended.
    Bar b;
    const QList<QAction*> items = b.sourceItems();
    items[1]->trigger();
    QThread::msleep(300);
    items[0]->trigger();
    QCOMPARE(b.favoriteNames(), QStringList{QStringLiteral("a")});
    QTest::qWait(300);
    QCOMPARE(b.favoriteNames(), QStringList{QStringLiteral("a")});
}

void TestBrowserMenu::closeWhileReading_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestBrowserMenu::closeWhileReading()
{
    // Closed at once, while Firefox may still be read: Yes saves the category as Firefox gives
    // it; No ends without waiting for it.
    QFETCH(bool, save);
    const QByteArray before = toAnsi(QStringLiteral("我的\r\n\t旧\r\n"));
    QByteArray saved;
    {
        Bar b("[Favorites]\nSource=firefox\n");
        b.boxes.answers = {save ? ui::MessageBoxes::Answer::Yes : ui::MessageBoxes::Answer::No};
        QVERIFY(b.bar->close());
        saved = readFile(b.data.filePath(QStringLiteral("eadress.ead")));
        b.bar.reset();
    }
    if (!save) {
        QCOMPARE(saved, before);
        return;
    }
    QCOMPARE(fromAnsi(saved),
             QStringLiteral("IE收藏夹\r\n\tQt 文档\r\n\t书签菜单/开发/GitHub\r\n"
                            "\texample.org/deep\r\n\t新浪\r\n\t书签工具栏/GitHub\r\n\t手机\r\n"
                            "我的\r\n\t旧\r\n"));
}

void TestBrowserMenu::importDialog()
{
    Bar b;
    ModalDriver driver;
    QStringList listed;
    driver.onNext([&listed](QWidget* dialog) {
        auto* import = qobject_cast<ui::BrowserImportDialog*>(dialog);
        if (import == nullptr)
            return;
        // The profiles are read while the dialog shows.
        if (!QTest::qWaitFor([import] { return import->importButton()->isEnabled(); })) {
            import->reject();
            return;
        }
        for (int i = 0; i < import->list()->count(); ++i)
            listed << import->list()->item(i)->text();
        import->list()->setCurrentRow(1);
        import->importButton()->click();
    });
    b.bar->browserImportCommand()->trigger();
    QCOMPARE(listed, (QStringList{QStringLiteral("Firefox - 默认: 6 个网址"),
                                  QStringLiteral("Chromium - Default: 6 个网址")}));
    QCOMPARE(b.boxes.shown, QStringList{QStringLiteral("notice: 导入 5 个, 跳过 1 个重复")});
    QStringList categories;
    for (int i = 0; i < b.bar->book().categoryCount(); ++i)
        categories << fromAnsi(b.bar->book().category(i)->text());
    QCOMPARE(categories, (QStringList{QStringLiteral("IE收藏夹"), QStringLiteral("我的"),
                                      QStringLiteral("书签栏"), QStringLiteral("书签栏/开发/深"),
                                      QStringLiteral("其他书签"), QStringLiteral("移动设备书签")}));
    // The last category added is selected.
    QCOMPARE(fromAnsi(b.bar->selectedNode()->text()), QStringLiteral("移动设备书签"));
}

// The dialog shows, and can be closed, while the profiles are read; the list shows once they
// have been. A reading the dialog's close drops never reaches it.
void TestBrowserMenu::importDialogWhileReading_data()
{
    QTest::addColumn<QString>("close"); // when the dialog is closed
    QTest::newRow("once the list shows") << "listed";
    QTest::newRow("while a profile is read") << "reading";
    QTest::newRow("once read, before the list shows") << "read";
}

void TestBrowserMenu::importDialogWhileReading()
{
    QFETCH(QString, close);
    ImportPart p;
    ModalDriver driver;
    bool emptyAtFirst = false;
    QStringList listed;
    driver.onNext([&](QWidget* dialog) {
        auto* import = qobject_cast<ui::BrowserImportDialog*>(dialog);
        if (import == nullptr)
            return;
        emptyAtFirst = import->list()->count() == 0 && !import->importButton()->isEnabled();
        if (close == QLatin1String("reading")) {
            SlowReader::waitFor([&p] { return p.slow.started.load() > 0; });
            import->reject();
            return;
        }
        p.slow.letGo = true;
        if (close == QLatin1String("read")) {
            // Read whole, and the delivery not yet taken: no events run meanwhile.
            SlowReader::waitFor([&p] { return p.slow.read.load() == 2; });
            import->reject();
            return;
        }
        if (!QTest::qWaitFor([import] { return import->importButton()->isEnabled(); })) {
            import->reject();
            return;
        }
        for (int i = 0; i < import->list()->count(); ++i)
            listed << import->list()->item(i)->text();
        import->list()->setCurrentRow(1);
        import->importButton()->click();
    });
    p.part->importFromBrowser();
    QVERIFY(emptyAtFirst);
    // Whatever was posted for the dialog has gone with it.
    QCoreApplication::processEvents();
    if (close != QLatin1String("listed")) {
        QCOMPARE(p.book.categoryCount(), 0);
        QCOMPARE(p.boxes.shown, QStringList());
        if (close == QLatin1String("reading")) {
            QVERIFY(p.slow.stopped);
            QCOMPARE(p.slow.read.load(), 0);
        }
        return;
    }
    QCOMPARE(listed, (QStringList{QStringLiteral("Firefox - 默认: 6 个网址"),
                                  QStringLiteral("Chromium - Default: 6 个网址")}));
    QCOMPARE(p.boxes.shown, QStringList{QStringLiteral("notice: 导入 6 个, 跳过 0 个重复")});
    QStringList categories;
    for (int i = 0; i < p.book.categoryCount(); ++i)
        categories << fromAnsi(p.book.category(i)->text());
    QCOMPARE(categories, (QStringList{QStringLiteral("书签栏"), QStringLiteral("书签栏/开发"),
                                      QStringLiteral("书签栏/开发/深"), QStringLiteral("其他书签"),
                                      QStringLiteral("移动设备书签")}));
}

// An import a later start asks for is read in the background and put into the book when it has
// been read; the start gets its answer before any box shows why the import failed.
void TestBrowserMenu::requestedImport_data()
{
    QTest::addColumn<QString>("path"); // in the home folder
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QString>("answer"); // its beginning
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<bool>("box");

    const QByteArray addresses = toAnsi(QStringLiteral("我的\r\nhttps://github.com/\r\n"));
    const QStringList mine = {QStringLiteral("IE收藏夹"), QStringLiteral("我的")};
    QTest::newRow("a browser profile")
        << ".config/chromium/Default" << addresses << "imported 5 1"
        << mine + QStringList{QStringLiteral("书签栏"), QStringLiteral("书签栏/开发/深"),
                              QStringLiteral("其他书签"), QStringLiteral("移动设备书签")}
        << false;
    QTest::newRow("nothing there") << "nothing.html" << addresses << "failed " << mine << false;
    // Every category added lacks its address line: the import fails, and a box says why.
    QTest::newRow("a book whose address lines fall short")
        << ".config/chromium/Default" << QByteArray("x\r\n") << "failed " << QStringList() << true;
}

void TestBrowserMenu::requestedImport()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, addresses);
    QFETCH(QString, answer);
    QFETCH(QStringList, categories);
    QFETCH(bool, box);
    QTemporaryDir home;
    SideBarFixture fixture(browserHome(home, QByteArray())
                               .dataFiles(toAnsi(QStringLiteral("我的\r\n\t旧\r\n")), addresses));
    ui::Tlinkbarfrm& bar = *fixture.bar;
    fixture.boxes.shown.clear(); // the load's own box, when the files were not read whole

    QStringList answers;
    QStringList boxesAtTheAnswer;
    bar.importForRequest(home.filePath(path), [&](const QByteArray& line) {
        answers << QString::fromUtf8(line);
        boxesAtTheAnswer = fixture.boxes.shown;
    });
    // Nothing is read or added before the side bar gets back to its events.
    QCOMPARE(answers, QStringList());
    QTRY_COMPARE(answers.size(), 1);
    QVERIFY2(answers[0].startsWith(answer), qPrintable(answers[0]));
    QCOMPARE(boxesAtTheAnswer, QStringList());
    if (box) {
        QTRY_COMPARE(fixture.boxes.shown.size(), 1);
        QVERIFY(fixture.boxes.shown[0].startsWith(
            QStringLiteral("error: ") + answers[0].mid(QStringLiteral("failed ").size())));
    } else {
        QStringList after;
        for (int i = 0; i < bar.book().categoryCount(); ++i)
            after << fromAnsi(bar.book().category(i)->text());
        QCOMPARE(after, categories);
        QTest::qWait(50);
        QCOMPARE(fixture.boxes.shown, QStringList());
    }
}

// Closed with Yes while a requested import is still being read: it is waited for and saved.
void TestBrowserMenu::requestedImportSavedAtClose()
{
    Bar b;
    QStringList answers;
    b.bar->importForRequest(
        b.home.filePath(QStringLiteral(".config/chromium/Default")),
        [&answers](const QByteArray& line) { answers << QString::fromUtf8(line); });
    b.boxes.answers = {ui::MessageBoxes::Answer::Yes};
    QVERIFY(b.bar->close());
    QCOMPARE(answers, QStringList{QStringLiteral("imported 5 1")});
    QVERIFY(fromAnsi(readFile(b.data.filePath(QStringLiteral("eadress.ead"))))
                .endsWith(QStringLiteral("移动设备书签\r\n\t手机\r\n")));
}

QTEST_MAIN(TestBrowserMenu)
#include "tst_browsermenu.moc"
