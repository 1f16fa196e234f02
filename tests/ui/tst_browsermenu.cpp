// The side bar's browser commands: the "收藏夹来源" submenu, which writes linkbar.ini and rebuilds
// "IE收藏夹" at once, and "从浏览器导入…". The browsers live in a home folder made here.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/BrowserFixtures.h"
#include "support/Files.h"
#include "support/ModalDriver.h"
#include "support/SideBarFixture.h"
#include "ui/BrowserImportDialog.h"
#include "ui/Unit1.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using namespace testsupport;

namespace {

// The side bar on a book of its own, with a home folder holding a Firefox and a Chromium profile.
SideBarOptions browserHome(const QTemporaryDir& home, const QByteArray& settings)
{
    makeFirefoxProfile(home.filePath(QStringLiteral(".mozilla/firefox/p")));
    writeFile(home.filePath(QStringLiteral(".mozilla/firefox/profiles.ini")),
              profilesIni({QStringLiteral("默认=p")}, QString()));
    makeChromiumProfile(home.filePath(QStringLiteral(".config/chromium/Default")));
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
